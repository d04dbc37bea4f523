#include <tests/viewer/support/TestImages.h>

#include <viewer/opening/FileOpening.h>
#include <viewer/opening/FolderContents.h>
#include <viewer/maps/LateLayers.h>
#include <viewer/maps/MapDocument.h>
#include <viewer/maps/MapWindow.h>
#include <viewer/frame/NoticeBar.h>
#include <viewer/opening/OpenAddressDialog.h>
#include <viewer/opening/RecentFiles.h>
#include <viewer/opening/Reloading.h>
#include <viewer/batch/Startup.h>
#include <viewer/window/ViewerWindow.h>

#include <corvane/core/Application.h>
#include <corvane/map/Layer.h>
#include <corvane/map/MapView.h>
#include <tests/support/EachInItsProcess.h>
#include <tests/support/HttpTestServer.h>

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace Corvane;
using namespace Corvane::Viewer;

namespace {

QByteArray contentOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

/// What the user names to open, wherever: in dialogs, by drag and drop, in the recent list; and what
/// has changed and is opened anew.
class OpeningTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theChoiceOfThePlaceIsKept();
    void filesOpenInTheActiveMapWhenTheUserChoosesSo();
    void aDropWithShiftGoesTheOtherWay();
    void manyFilesOpenAtOnce();
    void textThatNamesSourcesIsDropped_data();
    void textThatNamesSourcesIsDropped();
    void otherTextIsNotTaken();

    void aFolderOpensItsImages();
    void aFolderOfManyImagesIsAskedAbout();
    void aFolderWithoutImagesIsASource();
    void filesBesideImagesAreNoImages();
    void aDiskThatDoesNotAnswerHoldsUpNothing();

    void anAddressIsAskedFor();
    void anAddressWithAKeyIsNotKept();
    void theClipboardsAddressIsProposed();
    void aMapOfAServerIsOpened();
    void aMapThatAServerDoesNotGiveIsTold_data();
    void aMapThatAServerDoesNotGiveIsTold();

    void theRecentListAsksNoDisk();
    void aRecentFileThatIsMissingCanBeRemoved();

    void aLayerIsReloadedInItsPlace();
    void everyLayerIsReloaded();
    void aLayerThatDoesNotOpenStays();
    void anUnchangedMapStaysUnchanged();
    void aServersFileIsAskedForAnew();
    void tilesThatAreKeptAreAskedForAgain();
    void aFileThatChangesIsOfferedForReload();
    void filesThatChangeAreOfferedTogether();
    void aReloadEndsWithItsMap();
    void picturesOfTheDialogs();

private:
    QString path(const QString& name) const { return folder->filePath(name); }
    QString writeImage(const QString& name, int side = 64) const;
    QAction* action(const QString& name) const { return window->findChild<QAction*>(name); }
    MapWindow* map(int index = 0) const { return window->getMapWindows().value(index); }
    bool isOpen(MapWindow* of, int layers) const;
    bool drop(QMimeData* data, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    bool dropFiles(const QStringList& files,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    OpenAddressDialog* askForAddress() const;
    void click(const QString& bar, const QString& button) const;

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<ViewerWindow> window;
};

QString OpeningTest::writeImage(const QString& name, int side) const
{
    TestImages::Layout layout;
    layout.size = QSize(side, side);
    TestImages::writeRgb(path(name), layout);
    return path(name);
}

void OpeningTest::initTestCase()
{
    Application::instance()->getSettings()->setValue("Gui/MapView/UseAnimation", false);
}

void OpeningTest::init()
{
    Application::instance()->getSettings()->remove("Viewer");
    Application::instance()->getSettings()->remove("Gui/MainWindow");
    QGuiApplication::clipboard()->clear();
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    window = std::make_unique<ViewerWindow>();
    window->resize(900, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void OpeningTest::cleanup()
{
    window.reset();
    folderThreads().waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    folder.reset();
}

bool OpeningTest::isOpen(MapWindow* of, int layers) const
{
    if (!of || of->isOpening() || of->getView()->getNumberOfLayers() != layers) {
        return false;
    }
    for (Map::Layer* layer : of->getView()->getLayers()) {
        if (!layer->isValid()) {
            return false;
        }
    }
    return true;
}

/// Onto the empty corner of the work space, as the window system does.
bool OpeningTest::drop(QMimeData* data, Qt::KeyboardModifiers modifiers) const
{
    const QPoint corner = window->getMdiArea()->geometry().bottomRight() - QPoint(20, 20);
    QDragEnterEvent enter(corner, Qt::CopyAction, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(window->windowHandle(), &enter);
    if (enter.isAccepted()) {
        QDropEvent event(corner, Qt::CopyAction, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(window->windowHandle(), &event);
    }
    return enter.isAccepted();
}

bool OpeningTest::dropFiles(const QStringList& files, Qt::KeyboardModifiers modifiers) const
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files) {
        urls << QUrl::fromLocalFile(file);
    }
    data.setUrls(urls);
    return drop(&data, modifiers);
}

OpenAddressDialog* OpeningTest::askForAddress() const
{
    action("actionOpenAddress")->trigger();
    return window->findChild<OpenAddressDialog*>("openAddressDialog");
}

void OpeningTest::click(const QString& bar, const QString& button) const
{
    QTRY_VERIFY(window->findChild<NoticeBar*>(bar));
    QTest::mouseClick(window->findChild<NoticeBar*>(bar)->findChild<QPushButton*>(button),
                      Qt::LeftButton);
}

void OpeningTest::theChoiceOfThePlaceIsKept()
{
    QCOMPARE(FileOpening::usualPlace(), FileOpening::NewWindows);
    QVERIFY(action("actionOpenInWindows")->isChecked());
    action("actionOpenInMap")->trigger();
    QCOMPARE(FileOpening::usualPlace(), FileOpening::ActiveMap);
    QVERIFY(!action("actionOpenInWindows")->isChecked());
    action("actionOpenInWindows")->trigger();
    QCOMPARE(FileOpening::usualPlace(), FileOpening::NewWindows);
}

void OpeningTest::filesOpenInTheActiveMapWhenTheUserChoosesSo()
{
    action("actionOpenInMap")->trigger();
    window->open({writeImage("a.tif"), writeImage("b.tif")});
    QTRY_VERIFY(isOpen(map(), 2));
    QVERIFY(dropFiles({writeImage("c.tif")}));
    QTRY_VERIFY(isOpen(map(), 3));
    QCOMPARE(window->getMapWindows().size(), 1);

    action("actionOpenInWindows")->trigger();
    window->open({path("a.tif")});
    QTRY_COMPARE(window->getMapWindows().size(), 2);
}

void OpeningTest::aDropWithShiftGoesTheOtherWay()
{
    window->open({writeImage("a.tif")});
    QTRY_VERIFY(isOpen(map(), 1));
    map()->showNormal();
    map()->setGeometry(0, 0, 200, 200);
    QVERIFY(dropFiles({path("a.tif")}, Qt::ShiftModifier));
    QTRY_VERIFY(isOpen(map(), 2));
    action("actionOpenInMap")->trigger();
    QVERIFY(dropFiles({path("a.tif")}, Qt::ShiftModifier));
    QTRY_COMPARE(window->getMapWindows().size(), 2);
    QCOMPARE(map()->getView()->getNumberOfLayers(), 2);
}

void OpeningTest::manyFilesOpenAtOnce()
{
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        files << writeImage(QString("%1.tif").arg(i));
    }
    window->open(files);
    QTRY_COMPARE(window->getMapWindows().size(), 12);
    for (MapWindow* each : window->getMapWindows()) {
        QTRY_VERIFY(isOpen(each, 1));
    }
}

void OpeningTest::textThatNamesSourcesIsDropped_data()
{
    QTest::addColumn<bool>("asUrl");
    QTest::newRow("a path") << false;
    QTest::newRow("a URL") << true;
}

void OpeningTest::textThatNamesSourcesIsDropped()
{
    QFETCH(bool, asUrl);
    const QString file = writeImage("a b.tif");
    QMimeData data;
    data.setText(asUrl ? QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + "\r\n" : file);
    QVERIFY(drop(&data));
    QTRY_VERIFY(isOpen(map(), 1));
    QCOMPARE(map()->getView()->getLayerAt(0)->getDataSource(), file);
}

void OpeningTest::otherTextIsNotTaken()
{
    QMimeData data;
    data.setText("good morning");
    QVERIFY(!drop(&data));
    QMimeData nothing;
    QVERIFY(!drop(&nothing));
}

void OpeningTest::aFolderOpensItsImages()
{
    QVERIFY(QDir(folder->path()).mkdir("images"));
    writeImage("images/10.tif");
    writeImage("images/9.tif");
    writeImage("images/8.TIF");
    QVERIFY(QDir(folder->path()).mkdir("images/below"));
    writeImage("images/below/7.tif");
    action("actionOpenInMap")->trigger();
    QVERIFY(dropFiles({path("images")}));
    QTRY_VERIFY(isOpen(map(), 3));
    QCOMPARE(window->getMapWindows().size(), 1);
    const FolderContents contents;
    QCOMPARE(contents.sourcesIn(path("images")),
             QStringList({path("images/8.TIF"), path("images/9.tif"), path("images/10.tif")}));
}

void OpeningTest::aFolderOfManyImagesIsAskedAbout()
{
    QVERIFY(QDir(folder->path()).mkdir("images"));
    writeImage("images/0.tif");
    for (int i = 1; i <= 20; ++i) {
        QVERIFY(QFile::copy(path("images/0.tif"), path(QString("images/%1.tif").arg(i))));
    }
    action("actionOpenInMap")->trigger();
    const auto question = [this] { return window->findChild<QMessageBox*>("openManyQuestion"); };
    window->open({path("images")});
    QTRY_VERIFY(question());
    QVERIFY2(question()->text().contains("21 image"), qPrintable(question()->text()));
    QTest::mouseClick(question()->button(QMessageBox::Cancel), Qt::LeftButton);
    QTRY_VERIFY(!question());
    QVERIFY(window->getMapWindows().isEmpty());

    window->open({path("images")});
    QTRY_VERIFY(question());
    QTest::mouseClick(question()->findChild<QPushButton*>("openAll"), Qt::LeftButton);
    QTRY_VERIFY(isOpen(map(), 21));
}

void OpeningTest::aFolderWithoutImagesIsASource()
{
    QVERIFY(QDir(folder->path()).mkdir("nothing"));
    QCOMPARE(FolderContents().sourcesIn(path("nothing")), QStringList{path("nothing")});
    window->open({path("nothing")});
    QTRY_VERIFY(window->findChild<QMessageBox*>("openFailures"));
    QVERIFY(window->findChild<QMessageBox*>("openFailures")
                ->informativeText()
                .startsWith(path("nothing") + ": "));
}

void OpeningTest::filesBesideImagesAreNoImages()
{
    QVERIFY(QDir(folder->path()).mkdir("images"));
    writeImage("images/a.tif");
    for (const char* name :
         {"a.tif.aux.xml", "a.tif.ovr", "a.hdr", "a.prj", "notes.txt", "a.cmap", "a", "a.json"})
    {
        QVERIFY(QFile::copy(path("images/a.tif"), path(QString("images/") + name)));
    }
    QCOMPARE(FolderContents().sourcesIn(path("images")), QStringList{path("images/a.tif")});
}

/// Threads that wait stand for disks that do not answer.
void OpeningTest::aDiskThatDoesNotAnswerHoldsUpNothing()
{
    QSemaphore answer;
    for (int i = 0; i < folderThreads().maxThreadCount(); ++i) {
        folderThreads().start([&answer] { answer.acquire(); });
    }
    QVERIFY(QDir(folder->path()).mkdir("silent"));
    writeImage("silent/b.tif");
    window->open({path("silent"), writeImage("a.tif")});
    QTRY_VERIFY(isOpen(map(), 1));
    QCOMPARE(map()->getName(), QString("a.tif"));
    QCOMPARE(window->getMapWindows().size(), 1);
    answer.release(folderThreads().maxThreadCount());
    QTRY_VERIFY(isOpen(map(1), 1));
    QCOMPARE(map(1)->getName(), QString("b.tif"));
}

void OpeningTest::anAddressIsAskedFor()
{
    HttpTestServer server;
    writeImage("a.tif");
    server.on("/a.tif", HttpReply::data(contentOf(path("a.tif"))));
    OpenAddressDialog* dialog = askForAddress();
    QVERIFY(dialog);
    const auto edit = dialog->findChild<QComboBox*>("address");
    const auto buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(!buttons->button(QDialogButtonBox::Open)->isEnabled());
    edit->setEditText("no address");
    QVERIFY(!buttons->button(QDialogButtonBox::Open)->isEnabled());
    edit->setEditText(' ' + server.url("/a.tif") + ' ');
    QVERIFY(buttons->button(QDialogButtonBox::Open)->isEnabled());
    QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    QTRY_VERIFY(isOpen(map(), 1));
    QCOMPARE(map()->getView()->getLayerAt(0)->getDataSource(), server.url("/a.tif"));

    QTRY_VERIFY(!window->findChild<OpenAddressDialog*>());
    dialog = askForAddress();
    QCOMPARE(dialog->findChild<QComboBox*>("address")->itemText(0), server.url("/a.tif"));
}

void OpeningTest::anAddressWithAKeyIsNotKept()
{
    OpenAddressDialog* dialog = askForAddress();
    QSignalSpy chosen(dialog, &OpenAddressDialog::chosen);
    dialog->findChild<QComboBox*>("address")->setEditText("http://me:hush@127.0.0.1:9/a.tif");
    dialog->accept();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(Application::instance()->getSettings()->value("Viewer/addresses").toStringList(),
             QStringList());
}

void OpeningTest::theClipboardsAddressIsProposed()
{
    QGuiApplication::clipboard()->setText("https://images.example/a.tif");
    const auto edit = askForAddress()->findChild<QComboBox*>("address");
    QCOMPARE(edit->currentText(), QString("https://images.example/a.tif"));
}

void OpeningTest::aMapOfAServerIsOpened()
{
    HttpTestServer server;
    writeImage("a.tif");
    server.on("/maps/images/a%20b.tif", HttpReply::data(contentOf(path("a.tif"))));
    server.on(
        "/maps/shore.cmap",
        HttpReply::data("<mapcanvas><layers><layer class=\"Corvane::Map::GdalRasterLayer\">"
                        "<datasource value=\"images/a b.tif\"/></layer></layers></mapcanvas>"));
    window->open({server.url("/maps/shore.cmap?version=2")});
    QTRY_VERIFY(isOpen(map(), 1));
    QCOMPARE(map()->getName(), QString("shore.cmap"));
    QCOMPARE(map()->getView()->getLayerAt(0)->getDataSource(),
             server.url("/maps/images/a%20b.tif"));
    QCOMPARE(map()->getDocument()->getFileName(), QString()); // it is saved elsewhere
    QVERIFY(!map()->getDocument()->isChanged());
}

void OpeningTest::aMapThatAServerDoesNotGiveIsTold_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("none of the name")
        << QByteArray("/none.cmap") << "the server answers with status 404";
    QTest::newRow("no map") << QByteArray("/page.cmap") << "it is not a map";
    QTest::newRow("a broken one") << QByteArray("/cut.cmap") << "line 1: ";
}

void OpeningTest::aMapThatAServerDoesNotGiveIsTold()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, reason);
    HttpTestServer server;
    server.on("/page.cmap", HttpReply::data("<html/>"));
    server.on("/cut.cmap", HttpReply::data("<mapcanvas>"));
    const QString address = server.url(QString::fromLatin1(target));
    window->open({address});
    QTRY_VERIFY(window->findChild<QMessageBox*>("openFailures"));
    const QString text = window->findChild<QMessageBox*>("openFailures")->informativeText();
    QVERIFY2(text.startsWith(address + ": " + reason), qPrintable(text));
    QVERIFY(window->getMapWindows().isEmpty());
}

/// Reading a folder without permission to, or a pipe, would show: the menu is made of the settings.
void OpeningTest::theRecentListAsksNoDisk()
{
    const QStringList missing{"/nowhere/a.tif", path("gone.tif"), "/proc/self/root/gone/b.tif"};
    Application::instance()->getSettings()->setValue("Viewer/recent", missing);
    const auto menu = window->findChild<QMenu*>("recentMenu");
    emit menu->aboutToShow();
    QStringList entries;
    for (QAction* entry : menu->actions()) {
        if (entry->data().isValid()) {
            entries << entry->data().toString();
        }
    }
    QCOMPARE(entries, missing);
    QCOMPARE(RecentFiles::list(), missing);
}

void OpeningTest::aRecentFileThatIsMissingCanBeRemoved()
{
    const QString gone = writeImage("gone.tif");
    window->open({gone});
    QTRY_VERIFY(isOpen(map(), 1));
    window->open({writeImage("stays.tif")});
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
    click("recentNotice", "removeRecent");
    QCOMPARE(RecentFiles::list(), QStringList{path("stays.tif")});
}

void OpeningTest::aLayerIsReloadedInItsPlace()
{
    action("actionOpenInMap")->trigger();
    window->open({writeImage("a.tif", 64), writeImage("b.tif", 64), writeImage("c.tif", 64)});
    QTRY_VERIFY(isOpen(map(), 3));
    Map::MapView* view = map()->getView();
    QPointer<Map::Layer> old = view->getLayerAt(1);
    QCOMPARE(old->getDataSource(), path("b.tif"));
    old->setProperty("Transparency", 0.25);
    old->setDescription("middle");
    view->setBounds(500010, 4649990, 500060, 4649940);
    const QRectF bounds = view->getBounds();
    writeImage("b.tif", 128);
    auto* const reloading = window->findChild<Reloading*>();
    QSignalSpy reloaded(reloading, &Reloading::reloaded);
    reloading->reload(map(), old);
    QTRY_COMPARE(reloaded.size(), 1);
    QVERIFY(!old);
    QCOMPARE(view->getNumberOfLayers(), 3);
    Map::Layer* fresh = view->getLayerAt(1);
    QCOMPARE(fresh->getDataSource(), path("b.tif"));
    QCOMPARE(fresh->property("Size").toSize(), QSize(128, 128));
    QCOMPARE(fresh->property("Transparency").toDouble(), 0.25);
    QCOMPARE(fresh->getDescription(), QString("middle"));
    QCOMPARE(view->getBounds(), bounds);
}

void OpeningTest::everyLayerIsReloaded()
{
    action("actionOpenInMap")->trigger();
    window->open({writeImage("a.tif"), writeImage("b.tif")});
    QTRY_VERIFY(isOpen(map(), 2));
    const QVector<Map::Layer*> before = map()->getView()->getLayers();
    const QPointer<Map::Layer> first = before[0];
    const QPointer<Map::Layer> second = before[1];
    action("actionReloadAll")->trigger();
    QTRY_VERIFY(!first && !second);
    QTRY_VERIFY(isOpen(map(), 2));
    QCOMPARE(map()->getView()->getLayerAt(0)->getDataSource(), path("a.tif"));
    QCOMPARE(map()->getView()->getLayerAt(1)->getDataSource(), path("b.tif"));
}

void OpeningTest::aLayerThatDoesNotOpenStays()
{
    window->open({writeImage("a.tif")});
    QTRY_VERIFY(isOpen(map(), 1));
    const QPointer<Map::Layer> old = map()->getView()->getLayerAt(0);
    QVERIFY(QFile::remove(path("a.tif")));
    action("actionReloadAll")->trigger();
    QTRY_VERIFY(window->findChild<QMessageBox*>("openFailures"));
    QCOMPARE(window->findChild<QMessageBox*>("openFailures")->informativeText(),
             path("a.tif") + ": the file does not exist");
    QVERIFY(old);
    QVERIFY(old->isValid());
    QCOMPARE(map()->getView()->getNumberOfLayers(), 1);
}

void OpeningTest::anUnchangedMapStaysUnchanged()
{
    window->open({writeImage("a.tif")});
    QTRY_VERIFY(isOpen(map(), 1));
    QPointer<Map::Layer> old = map()->getView()->getLayerAt(0);
    QVERIFY(!map()->getDocument()->isChanged());
    action("actionReload")->trigger(); // no layer is active, or the only one
    QTRY_VERIFY(!old);
    QVERIFY(!map()->getDocument()->isChanged());

    map()->getView()->getLayerAt(0)->setVisible(false);
    QVERIFY(map()->getDocument()->isChanged());
    old = map()->getView()->getLayerAt(0);
    action("actionReloadAll")->trigger();
    QTRY_VERIFY(!old);
    QVERIFY(map()->getDocument()->isChanged());
    QVERIFY(!map()->getView()->getLayerAt(0)->isVisible());
}

void OpeningTest::aServersFileIsAskedForAnew()
{
    HttpTestServer server;
    writeImage("a.tif", 64);
    server.on("/a.tif", HttpReply::data(contentOf(path("a.tif"))));
    window->open({server.url("/a.tif")});
    QTRY_VERIFY(isOpen(map(), 1));
    QCOMPARE(map()->getView()->getLayerAt(0)->property("Size").toSize(), QSize(64, 64));
    writeImage("a.tif", 128);
    server.on("/a.tif", HttpReply::data(contentOf(path("a.tif"))));
    action("actionReloadAll")->trigger();
    QTRY_COMPARE(map()->getView()->getLayerAt(0)->property("Size").toSize(), QSize(128, 128));
    QCOMPARE(map()->getView()->getNumberOfLayers(), 1);
}

void OpeningTest::tilesThatAreKeptAreAskedForAgain()
{
    HttpTestServer server;
    QImage picture(256, 256, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&buffer, "PNG"));
    server.onOther([png](const HttpRequest&) {
        HttpReply reply = HttpReply::data(png, "image/png");
        reply.header("Cache-Control", "max-age=3600");
        return reply;
    });
    window->open({server.url("/{z}/{x}/{y}.png")});
    const auto isComplete = [this] {
        return isOpen(map(), 1) && map()->getView()->getLayerAt(0)->getPercentComplete() == 100;
    };
    QTRY_VERIFY(isComplete());
    const int asked = server.requestCount();
    QVERIFY(asked > 0);
    window->open({server.url("/{z}/{x}/{y}.png")});
    QTRY_COMPARE(window->getMapWindows().size(), 2);
    QTRY_VERIFY(isOpen(map(1), 1));
    QTRY_COMPARE(int(map(1)->getView()->getLayerAt(0)->getPercentComplete()), 100);
    QCOMPARE(server.requestCount(), asked); // what is kept is fresh

    QSignalSpy reloaded(window->findChild<Reloading*>(), &Reloading::reloaded);
    action("actionReloadAll")->trigger();
    QTRY_COMPARE(reloaded.size(), 1);
    QTRY_VERIFY(server.requestCount() > asked);
}

void OpeningTest::aFileThatChangesIsOfferedForReload()
{
    window->open({writeImage("a.tif", 64)});
    QTRY_VERIFY(isOpen(map(), 1));
    // the watch begins some time after the layer has come: the file changes until it is noticed
    const auto notice = [this] { return window->findChild<NoticeBar*>("changedNotice"); };
    const auto changed = [this, notice] {
        if (!notice()) {
            const QString fresh = writeImage("fresh.tif", 128);
            QFile::remove(path("a.tif"));
            QFile::rename(fresh, path("a.tif"));
        }
        return notice() != nullptr;
    };
    QVERIFY(QTest::qWaitFor(changed, 60000));
    QCOMPARE(notice()->getText(), QString("a.tif has changed."));
    QCOMPARE(map()->getView()->getLayerAt(0)->property("Size").toSize(), QSize(64, 64));
    click("changedNotice", "reloadChanged");
    QTRY_COMPARE(map()->getView()->getLayerAt(0)->property("Size").toSize(), QSize(128, 128));
}

void OpeningTest::filesThatChangeAreOfferedTogether()
{
    action("actionOpenInMap")->trigger();
    window->open({writeImage("a.tif", 64), writeImage("b.tif", 64)});
    QTRY_VERIFY(isOpen(map(), 2));
    const auto noticeText = [this] {
        const auto* const notice = window->findChild<NoticeBar*>("changedNotice");
        return notice ? notice->getText() : QString();
    };
    const auto bothAreNoticed = [this, noticeText] {
        for (const char* name : {"a.tif", "b.tif"}) {
            const QString fresh = writeImage("fresh.tif", 128);
            QFile::remove(path(name));
            QFile::rename(fresh, path(name));
        }
        QTest::qWait(600); // longer than a file has to be quiet
        return noticeText() == "2 files have changed.";
    };
    QVERIFY2(QTest::qWaitFor(bothAreNoticed, 60000), qPrintable(noticeText()));
    click("changedNotice", "reloadChanged");
    for (int layer : {0, 1}) {
        QTRY_COMPARE(map()->getView()->getLayerAt(layer)->property("Size").toSize(),
                     QSize(128, 128));
    }
}

/// The plugins end with the window, and no layer may outlive its plugin.
void OpeningTest::aReloadEndsWithItsMap()
{
    HttpTestServer server;
    writeImage("a.tif", 64);
    const HttpReply image = HttpReply::data(contentOf(path("a.tif")));
    server.on("/a.tif", image);
    window->open({server.url("/a.tif")});
    QTRY_VERIFY(isOpen(map(), 1));
    const int asked = server.requestCount();
    server.on("/a.tif", HttpReply(image).held());
    action("actionReloadAll")->trigger();
    QTRY_VERIFY(server.requestCount() > asked);
    const auto* const fresh = window->findChild<Reloading*>()->findChild<LateLayers*>();
    QVERIFY(fresh->areOpening());
    const QPointer<MapWindow> closed = map();
    closed->close();
    QTRY_VERIFY(!closed);
    QVERIFY(!fresh->areOpening());
    server.release();
}

void OpeningTest::picturesOfTheDialogs()
{
    window->open({writeImage("a.tif")});
    QTRY_VERIFY(isOpen(map(), 1));
    const auto bar = new NoticeBar(window.get(), "pictured", "a.tif has changed.");
    bar->offer("one", "&Reload", [] {});
    bar->offer("two", "&Discard", [] {});
    OpenAddressDialog* dialog = askForAddress();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    QVERIFY(bar->findChild<QPushButton*>("two")->isVisible());
    const QString target = qEnvironmentVariable("PICTURES");
    if (!target.isEmpty()) {
        QVERIFY(dialog->grab().save(target + "/address.png"));
        QVERIFY(window->grab().save(target + "/notice.png"));
    }
}

int main(int argc, char** argv)
{
    setUpLogging(false);
    Application application(argc, argv, "Corvane Opening Test");
    OpeningTest test;
    return runEachInItsProcess(test, argc, argv); // the window ends the plugins
}
#include "OpeningTest.moc"
