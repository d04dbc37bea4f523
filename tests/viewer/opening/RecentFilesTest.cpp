#include <tests/viewer/opening/MapStage.h>

#include <viewer/maps/MapDocument.h>
#include <viewer/maps/MapWindow.h>
#include <viewer/frame/NoticeBar.h>
#include <viewer/opening/RecentFiles.h>
#include <viewer/batch/Startup.h>

#include <corvane/core/Application.h>
#include <corvane/map/MapView.h>
#include <tests/support/EachInItsProcess.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace Corvane;
using namespace Corvane::Viewer;

/// The list of what was opened last.
class RecentFilesTest : public MapStage
{
    Q_OBJECT
private slots:
    void theRecentMenuListsWhatWasOpened();
    void theRecentMenuOpensWhatIsChosen();
    void theRecentListHasTenEntriesAndCanBeCleared();
    void addressesThatGiveAccessAreNotKept();
    void theRecentListAsksNoDisk();
    void aRecentFileThatIsMissingCanBeRemoved();
};

void RecentFilesTest::theRecentMenuListsWhatWasOpened()
{
    QVERIFY(!window->findChild<QMenu*>("recentMenu")->isEnabled());
    open({images.filePath("metres.tif")});
    changedMap();
    open({images.filePath("degrees.tif")});
    open({images.filePath("metres.tif")}); // comes first again
    window->openFiles({path("missing.tif")});
    QTRY_VERIFY(dialog<QMessageBox>("openFailures"));
    QCOMPARE(recentEntries(), QStringList({images.filePath("metres.tif"),
                                           images.filePath("degrees.tif"), path("coast.cmap")}));
    const auto menu = window->findChild<QMenu*>("recentMenu");
    QVERIFY(menu->isEnabled());
    QVERIFY(menu->actions().first()->text().startsWith("&1 metres.tif  ("));

    // another window of the user finds it as well
    const RecentFiles next(window.get());
    QCOMPARE(next.getMenu()->actions().first()->data().toString(), images.filePath("metres.tif"));
}

void RecentFilesTest::theRecentMenuOpensWhatIsChosen()
{
    changedMap()->getView()->setDescription("Map");
    const QString file = path("coast.cmap");
    mapWindows().first()->close();
    QTRY_VERIFY(mapWindows().isEmpty());
    QCOMPARE(recentEntries(), QStringList({file}));
    window->findChild<QMenu*>("recentMenu")->actions().first()->trigger();
    QTRY_COMPARE(mapWindows().size(), 1);
    QTRY_COMPARE(mapWindows().first()->getDocument()->getFileName(), file);

    // one that is gone stays in the list, and is told when it is opened
    mapWindows().first()->close();
    QVERIFY(QFile::remove(file));
    QCOMPARE(recentEntries(), QStringList({file}));
    window->findChild<QMenu*>("recentMenu")->actions().first()->trigger();
    QTRY_VERIFY(dialog<QMessageBox>("openFailures"));
    QCOMPARE(recentEntries(), QStringList({file}));
}

void RecentFilesTest::theRecentListHasTenEntriesAndCanBeCleared()
{
    RecentFiles recent(window.get());
    for (int i = 0; i < 15; ++i) {
        recent.add(QString("/unreachable/%1 & more.tif").arg(i));
    }
    QCOMPARE(RecentFiles::list().size(), 10);
    QCOMPARE(RecentFiles::list().first(), QString("/unreachable/14 & more.tif"));
    const auto entries = recent.getMenu()->actions();
    QCOMPARE(entries[0]->text(), QString("&1 14 && more.tif  (/unreachable/14 && more.tif)"));
    QVERIFY(entries[9]->text().startsWith("10 5 && more.tif"));
    QCOMPARE(entries[0]->toolTip(), QString("/unreachable/14 & more.tif"));
    recent.getMenu()->findChild<QAction*>("actionClearRecent")->trigger();
    QTRY_VERIFY(!recent.getMenu()->isEnabled());
    QCOMPARE(RecentFiles::list(), QStringList());
}

void RecentFilesTest::addressesThatGiveAccessAreNotKept()
{
    RecentFiles recent(window.get());
    recent.add("https://me:secret@example.org/a.tif");
    recent.add("https://example.org/a.tif?access_token=secret");
    recent.add("https://example.org/a.tif?X-Amz-Date=1&X-Amz-Signature=5ec4e7");
    recent.add("zwtp://example.org/a.ecw|me|secret");
    recent.add("");
    QCOMPARE(RecentFiles::list(), QStringList());
    recent.add("https://example.org/a.tif");
    QCOMPARE(RecentFiles::list(), QStringList({"https://example.org/a.tif"}));
}

/// Reading a folder without permission to, or a pipe, would show: the menu is made of the settings.
void RecentFilesTest::theRecentListAsksNoDisk()
{
    const QStringList missing{"/nowhere/a.tif", path("gone.tif"), "/proc/self/root/gone/b.tif"};
    Application::instance()->getSettings()->setValue("Viewer/recent", missing);
    QCOMPARE(recentEntries(), missing);
    QCOMPARE(RecentFiles::list(), missing);
}

void RecentFilesTest::aRecentFileThatIsMissingCanBeRemoved()
{
    const QString gone = path("gone.tif");
    QVERIFY(QFile::copy(images.filePath("metres.tif"), gone));
    open({gone});
    QVERIFY(QFile::copy(images.filePath("metres.tif"), path("stays.tif")));
    open({path("stays.tif")});
    QTRY_COMPARE(RecentFiles::list(), QStringList({path("stays.tif"), gone}));
    QVERIFY(QFile::remove(gone));
    for (QAction* entry : window->findChild<QMenu*>("recentMenu")->actions()) {
        if (entry->data().toString() == gone) {
            entry->trigger();
            break;
        }
    }
    QTRY_VERIFY(window->findChild<QMessageBox*>("openFailures"));
    QCOMPARE(RecentFiles::list().size(), 2); // it may come again
    QTRY_VERIFY(dialog<NoticeBar>("recentNotice"));
    QTest::mouseClick(dialog<NoticeBar>("recentNotice")->findChild<QPushButton*>("removeRecent"),
                      Qt::LeftButton);
    QCOMPARE(RecentFiles::list(), QStringList{path("stays.tif")});
}

int main(int argc, char** argv)
{
    setUpLogging(false);
    Application application(argc, argv, "Corvane Recent Files Test");
    RecentFilesTest test;
    return runEachInItsProcess(test, argc, argv); // the window ends the plugins
}
#include "RecentFilesTest.moc"
