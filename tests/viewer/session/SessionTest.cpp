#include <tests/viewer/support/StallingServer.h>
#include <tests/viewer/support/TestImages.h>
#include <tests/viewer/support/WindowProcess.h>

#include <viewer/maps/MapDocument.h>
#include <viewer/maps/MapWindow.h>
#include <viewer/frame/NoticeBar.h>
#include <viewer/maps/Secrets.h>
#include <viewer/session/SessionFolder.h>
#include <viewer/session/SessionKeeper.h>
#include <viewer/batch/Startup.h>
#include <viewer/window/ViewerWindow.h>

#include <corvane/core/Application.h>
#include <corvane/map/Layer.h>
#include <corvane/map/MapView.h>
#include <tests/support/EachInItsProcess.h>
#include <tests/support/FileContent.h>

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLockFile>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Corvane;
using namespace Corvane::Viewer;

namespace {

bool write(const QString& fileName, const QByteArray& text)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

/// The session files below a folder.
QStringList sessionFiles(const QString& folder)
{
    QStringList files;
    QDirIterator found(folder, {"session.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        files << found.next();
    }
    return files;
}

/// What has been put on the session thread is done, and told here.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        sessionThread().waitForDone();
        QCoreApplication::processEvents();
    }
}

QString layerElement(const QString& source, const QString& more = QString())
{
    return QString("<layer class=\"Corvane::Map::GdalRasterLayer\"><datasource value=\"%1\"/>%2"
                   "</layer>")
        .arg(source.toHtmlEscaped(), more);
}

QByteArray mapText(const QString& layers)
{
    return QString("<mapcanvas><bounds tlx=\"500100.5\" tly=\"4649900.25\" brx=\"500300.5\" "
                   "bry=\"4649700.25\"/><layers>%1</layers></mapcanvas>")
        .arg(layers)
        .toUtf8();
}

} // namespace

/// What is open outlives a program that is killed, and nothing else.
class SessionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aKilledProgramLeavesWhatWasOpen();
    void aLivingProgramKeepsItsSession();
    void whatIsOpenIsWrittenAsItChanges();
    void aMapThatIsClosedLeavesTheSession();
    void aProgramThatEndsInOrderLeavesNothing();
    void sourcesThatAreOpeningAreKept();
    void secretsAreNotKept();
    void secretsAreTakenOutOfTexts_data();
    void secretsAreTakenOutOfTexts();

    void unsavedChangesComeBackAsUnsaved();
    void aSavedMapComesBackAsSaved();
    void windowsComeBackWhereTheyWere();
    void missingLayersStayKnown();
    void discardingDeletesTheSession();
    void closingTheNoticeKeepsTheSession();
    void aRestoredSessionIsDeletedOnceItIsKeptAnew();
    void whatIsNoSessionIsPassedOver_data();
    void whatIsNoSessionIsPassedOver();
    void everyProgramHasItsOwnFolder();

private:
    QString path(const QString& name) const { return folder->filePath(name); }
    QString root() const { return folder->filePath("sessions"); }
    void leave(const Session& session) const;
    NoticeBar* notice() const { return window->findChild<NoticeBar*>("sessionNotice"); }
    void startKeeper(const QString& place);
    MapWindow* openMap(const QString& file);
    void click(const QString& button) const
    {
        QTest::mouseClick(notice()->findChild<QAbstractButton*>(button), Qt::LeftButton);
    }
    Session kept() const;
    void writeNow();

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<ViewerWindow> window;
    std::unique_ptr<SessionKeeper> keeper;
};

void SessionTest::initTestCase()
{
    Application::instance()->getSettings()->setValue("Gui/MapView/UseAnimation", false);
}

void SessionTest::init()
{
    Application::instance()->getSettings()->remove("Gui/MainWindow");
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    TestImages::writeRgb(path("plain.tif"), TestImages::Layout());
    window = std::make_unique<ViewerWindow>();
    window->resize(900, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void SessionTest::cleanup()
{
    keeper.reset();
    window.reset();
    sessionThread().waitForDone();
    folder.reset();
}

void SessionTest::startKeeper(const QString& place)
{
    keeper = std::make_unique<SessionKeeper>(window.get(), place);
    keeper->setDelay(0);
    keeper->start();
    settle();
}

MapWindow* SessionTest::openMap(const QString& file)
{
    window->openFiles({file});
    MapWindow* map = window->getMapWindows().last();
    if (!QTest::qWaitFor([map] {
            return !map->isOpening() && map->getView()->getNumberOfLayers() > 0 &&
                   map->getView()->getLayerAt(0)->isValid();
        }))
    {
        qWarning("%s does not open", qPrintable(file));
    }
    return map;
}

/// The session that this program keeps.
Session SessionTest::kept() const
{
    const QStringList files = sessionFiles(root());
    return files.size() == 1 ? SessionFolder(QFileInfo(files.first()).path()).read() : Session();
}

/// The second writing has begun after the first call at the earliest.
void SessionTest::writeNow()
{
    QSignalSpy written(keeper.get(), &SessionKeeper::written);
    for (int i = 1; i <= 2; ++i) {
        keeper->write();
        QTRY_VERIFY(written.size() >= i);
        QVERIFY(written.last().first().toBool());
    }
}

/// A session as a program leaves it that was killed, with the map "map.cmap" in it.
void SessionTest::leave(const Session& session) const
{
    QVERIFY(QDir().mkpath(root() + "/left"));
    QVERIFY(write(root() + "/left/session.json", session.toJson()));
    QVERIFY(write(root() + "/left/map.cmap", mapText(layerElement(path("plain.tif")))));
}

void SessionTest::aKilledProgramLeavesWhatWasOpen()
{
    TestImages::writeRgb(path("other.tif"), TestImages::Layout());
    QVERIFY(write(path("shore.cmap"), mapText(layerElement(path("plain.tif")))));
    WindowProcess program(folder->path());
    program.start({path("other.tif"), path("shore.cmap")});
    const auto isKept = [this] {
        const QStringList files = sessionFiles(path("data"));
        if (files.size() != 1) {
            return false;
        }
        const Session session = SessionFolder(QFileInfo(files.first()).path()).read();
        return session.maps.size() == 2 &&
               contentOf(session.maps[0].mapFile).contains("other.tif") &&
               contentOf(session.maps[1].mapFile).contains("plain.tif");
    };
    QVERIFY(QTest::qWaitFor(isKept, WindowProcess::longestWait));
    program.sendSignal(SIGKILL);
    program.waitForEnd();

    startKeeper(QFileInfo(sessionFiles(path("data")).first()).path() + "/..");
    QVERIFY(notice());
    QVERIFY2(notice()->getText().contains("2 map"), qPrintable(notice()->getText()));
    QVERIFY(window->getMapWindows().isEmpty()); // nothing is forced
    click("restoreSession");
    QTRY_COMPARE(window->getMapWindows().size(), 2);
    MapWindow* other = window->getMapWindows()[0];
    MapWindow* shore = window->getMapWindows()[1];
    QTRY_COMPARE(other->getView()->getNumberOfLayers(), 1);
    QTRY_COMPARE(shore->getView()->getNumberOfLayers(), 1);
    QCOMPARE(other->getView()->getLayerAt(0)->getDataSource(), path("other.tif"));
    QCOMPARE(other->getName(), QString("other.tif"));
    QCOMPARE(other->getDocument()->getFileName(), QString());
    QCOMPARE(shore->getDocument()->getFileName(), path("shore.cmap"));
    QVERIFY(!shore->getDocument()->isChanged());
    QVERIFY(!other->getDocument()->isChanged());
}

void SessionTest::aLivingProgramKeepsItsSession()
{
    WindowProcess program(folder->path());
    program.start({path("plain.tif")});
    QTRY_COMPARE_WITH_TIMEOUT(sessionFiles(path("data")).size(), 1, WindowProcess::longestWait);
    const QString file = sessionFiles(path("data")).first();
    startKeeper(QFileInfo(file).path() + "/..");
    QVERIFY(!notice());
    QVERIFY(QFile::exists(file));
}

void SessionTest::whatIsOpenIsWrittenAsItChanges()
{
    startKeeper(root());
    MapWindow* map = openMap(path("plain.tif"));
    writeNow();
    QCOMPARE(kept().maps.size(), 1);
    QCOMPARE(kept().maps[0].name, QString("plain.tif"));
    QVERIFY(kept().maps[0].maximized);
    QVERIFY(kept().maps[0].active);
    QVERIFY(!kept().maps[0].changed);
    QVERIFY(!contentOf(kept().maps[0].mapFile).contains("tlx=\"500100.5\""));

    map->getView()->setBounds(500100.5, 4649900.5, 500200.5, 4649800.5);
    const double left = map->getView()->getBounds().left();
    writeNow();
    QVERIFY(contentOf(kept().maps[0].mapFile)
                .contains("tlx=\"" + QByteArray::number(left, 'g', 17).left(8)));

    map->getView()->addLayer("Corvane::Map::GdalRasterLayer", path("plain.tif"));
    writeNow();
    QVERIFY(kept().maps[0].changed);
    QCOMPARE(contentOf(kept().maps[0].mapFile).count("<layer "), 2);

    map->showNormal();
    map->setGeometry(11, 12, 333, 222);
    writeNow();
    QVERIFY(!kept().maps[0].maximized);
    QCOMPARE(kept().maps[0].geometry, QRect(11, 12, 333, 222));
    QCOMPARE(QDir(QFileInfo(kept().maps[0].mapFile).path()).entryList({"*.cmap"}).size(), 1);
}

void SessionTest::aMapThatIsClosedLeavesTheSession()
{
    startKeeper(root());
    openMap(path("plain.tif"))->close();
    QTRY_VERIFY(window->getMapWindows().isEmpty());
    openMap(path("plain.tif"));
    writeNow();
    QCOMPARE(kept().maps.size(), 1);
    window->getMapWindows().first()->close();
    QTRY_VERIFY(window->getMapWindows().isEmpty());
    QTRY_COMPARE(kept().maps.size(), 0);
}

void SessionTest::aProgramThatEndsInOrderLeavesNothing()
{
    startKeeper(root());
    openMap(path("plain.tif"));
    writeNow();
    QCOMPARE(sessionFiles(root()).size(), 1);
    keeper->end();
    settle();
    QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    window->getMapWindows().first()->resize(300, 300);
    settle();
    QCOMPARE(sessionFiles(root()).size(), 0);
}

void SessionTest::sourcesThatAreOpeningAreKept()
{
    StallingServer server(QByteArray(1000, ' '), 0);
    startKeeper(root());
    window->openFiles({server.addressOf("silent.tif")});
    writeNow();
    QCOMPARE(kept().maps.size(), 1);
    QCOMPARE(kept().maps[0].opening, QStringList{server.addressOf("silent.tif")});
}

void SessionTest::secretsAreNotKept()
{
    const QString layers = layerElement("http://me:hush@127.0.0.1:9/a.tif") +
                           layerElement("http://127.0.0.1:9/b.tif?size=2&access_token=hush") +
                           layerElement(path("plain.tif"), "<comments>hush</comments>");
    QVERIFY(write(path("secret.cmap"), mapText(layers)));
    startKeeper(root());
    window->openFiles({path("secret.cmap")});
    MapWindow* map = window->getMapWindows().first();
    QTRY_COMPARE(map->getView()->getNumberOfLayers(), 3);
    QTRY_VERIFY(!map->isOpening());
    writeNow();
    const QByteArray text = contentOf(kept().maps[0].mapFile);
    QVERIFY(text.contains("value=\"http://127.0.0.1:9/a.tif\""));
    QVERIFY(text.contains("b.tif?size=2&amp;access_token=\""));
    QCOMPARE(text.count("hush"), 1); // what is no secret stays
    QVERIFY(!contentOf(sessionFiles(root()).first()).contains("hush"));
}

void SessionTest::secretsAreTakenOutOfTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rest");
    QTest::newRow("a file") << "/data/a@b?key=1.tif"
                            << "/data/a@b?key=1.tif";
    QTest::newRow("a plain file") << "/data/me:you@there/a.tif"
                                  << "/data/me:you@there/a.tif";
    QTest::newRow("the name of an address") << "b.tif?a=1&token=hush"
                                            << "b.tif?a=1&token=";
    QTest::newRow("a user and a password") << "https://me:hush@s.example/a.tif"
                                           << "https://s.example/a.tif";
    QTest::newRow("a user") << "ftp://me@s.example/a.tif"
                            << "ftp://s.example/a.tif";
    QTest::newRow("behind a plugin's prefix") << "/vsicurl/https://me:hush@s.example/a.tif"
                                              << "/vsicurl/https://s.example/a.tif";
    QTest::newRow("an image server's") << "zwtp://s.example/a|me|hush"
                                       << "zwtp://s.example/a";
    QTest::newRow("keys in a query")
        << "https://s.example/{z}/{x}/{y}?apikey=hush&style=a&X-Amz-Signature=hush#b"
        << "https://s.example/{z}/{x}/{y}?apikey=&style=a&X-Amz-Signature=#b";
    QTest::newRow("a connection text") << "PG:host=s user=me password='hu sh' dbname=d"
                                       << "PG:host=s user=me password= dbname=d";
    QTest::newRow("a connection text without quotes") << "PG:password=hush dbname=d"
                                                      << "PG:password= dbname=d";
}

void SessionTest::secretsAreTakenOutOfTexts()
{
    QFETCH(QString, text);
    QTEST(withoutSecrets(text), "rest");
}

void SessionTest::unsavedChangesComeBackAsUnsaved()
{
    QVERIFY(write(path("shore.cmap"), mapText(QString())));
    Session session;
    SessionMap map;
    map.name = "shore.cmap";
    map.document = path("shore.cmap");
    map.mapFile = "map.cmap";
    map.changed = true;
    map.maximized = true;
    session.maps << map;
    leave(session);
    startKeeper(root());
    QVERIFY(notice());
    click("restoreSession");
    QTRY_COMPARE(window->getMapWindows().size(), 1);
    MapWindow* shore = window->getMapWindows().first();
    QTRY_VERIFY(!shore->isOpening());
    QTRY_COMPARE(shore->getView()->getNumberOfLayers(), 1);
    QTRY_VERIFY(shore->getView()->getLayerAt(0)->isValid());
    QVERIFY(shore->getDocument()->isChanged());
    QCOMPARE(shore->getDocument()->getFileName(), path("shore.cmap"));
    QCOMPARE(shore->windowTitle(), QString("shore.cmap *"));
    QVERIFY(std::abs(shore->getView()->getBounds().center().x() - 500200.5) < 1.0);

    QSignalSpy saved(shore->getDocument(), &MapDocument::saved);
    window->findChild<QAction*>("actionSave")->trigger();
    QTRY_COMPARE(saved.size(), 1);
    QVERIFY(!shore->getDocument()->isChanged());
    QVERIFY(contentOf(path("shore.cmap")).contains("plain.tif"));
}

void SessionTest::aSavedMapComesBackAsSaved()
{
    Session session;
    SessionMap map;
    map.name = "shore.cmap";
    map.document = path("shore.cmap");
    map.mapFile = "map.cmap";
    session.maps << map;
    leave(session);
    startKeeper(root());
    click("restoreSession");
    QTRY_COMPARE(window->getMapWindows().size(), 1);
    MapWindow* shore = window->getMapWindows().first();
    QTRY_COMPARE(shore->getView()->getNumberOfLayers(), 1);
    QTRY_VERIFY(shore->getView()->getLayerAt(0)->isValid());
    QTRY_VERIFY(!shore->isOpening());
    QVERIFY(!shore->getDocument()->isChanged());
    QCOMPARE(shore->windowTitle(), QString("shore.cmap"));
}

void SessionTest::windowsComeBackWhereTheyWere()
{
    Session session;
    window->resize(900, 555);
    session.windowGeometry = window->saveGeometry();
    window->resize(900, 700);
    SessionMap map;
    map.mapFile = "map.cmap";
    map.name = "one";
    map.geometry = QRect(10, 20, 200, 150);
    session.maps << map;
    map.name = "two";
    map.geometry = QRect(30, 40, 210, 160);
    map.active = true;
    session.maps << map;
    map.name = "three";
    map.active = false;
    map.minimized = true;
    session.maps << map;
    leave(session);
    startKeeper(root());
    click("restoreSession");
    QTRY_COMPARE(window->getMapWindows().size(), 3);
    const QList<MapWindow*> maps = window->getMapWindows();
    QCOMPARE(window->height(), 555);
    QCOMPARE(maps[0]->geometry(), QRect(10, 20, 200, 150));
    QCOMPARE(maps[1]->geometry(), QRect(30, 40, 210, 160));
    QVERIFY(maps[2]->isMinimized());
    QTRY_COMPARE(window->getActiveMapWindow(), maps[1]);
}

void SessionTest::missingLayersStayKnown()
{
    Session session;
    SessionMap map;
    map.name = "shore.cmap";
    map.document = path("shore.cmap");
    map.mapFile = "map.cmap";
    map.missing = 2;
    session.maps << map;
    leave(session);
    startKeeper(root());
    click("restoreSession");
    QTRY_COMPARE(window->getMapWindows().size(), 1);
    QTRY_COMPARE(window->getMapWindows().first()->getDocument()->getMissingCount(), 2);
}

void SessionTest::discardingDeletesTheSession()
{
    Session session;
    SessionMap map;
    map.mapFile = "map.cmap";
    session.maps << map;
    leave(session);
    startKeeper(root());
    QVERIFY(notice()->getText().contains("1 map"));
    click("discardSession");
    settle();
    QVERIFY(!QFile::exists(root() + "/left"));
    QVERIFY(!notice());
    QVERIFY(window->getMapWindows().isEmpty());
}

void SessionTest::closingTheNoticeKeepsTheSession()
{
    Session session;
    SessionMap map;
    map.mapFile = "map.cmap";
    session.maps << map;
    leave(session);
    startKeeper(root());
    click("noticeClose");
    keeper->end();
    keeper.reset();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!notice());
    QVERIFY(QFile::exists(root() + "/left/session.json"));
    QVERIFY(QFile::exists(root() + "/left/map.cmap"));
    QVERIFY(SessionFolder(root() + "/left").take()); // for the next program
}

void SessionTest::aRestoredSessionIsDeletedOnceItIsKeptAnew()
{
    Session session;
    SessionMap map;
    map.name = "kept.tif";
    map.mapFile = "map.cmap";
    session.maps << map;
    leave(session);
    startKeeper(root());
    click("restoreSession");
    QTRY_VERIFY(!QFile::exists(root() + "/left"));
    QCOMPARE(kept().maps.size(), 1);
    QCOMPARE(kept().maps[0].name, QString("kept.tif"));
    QVERIFY(contentOf(kept().maps[0].mapFile).contains("plain.tif"));
}

void SessionTest::whatIsNoSessionIsPassedOver_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("an empty file") << QByteArray();
    QTest::newRow("a file that is cut off") << QByteArray("{\"version\": 1, \"maps\": [{");
    QTest::newRow("another version")
        << QByteArray("{\"version\": 2, \"maps\": [{\"name\": \"a\"}]}");
    QTest::newRow("no maps") << QByteArray("{\"version\": 1, \"maps\": []}");
    QTest::newRow("another kind of text") << QByteArray("\xff\xfe<xml/>");
}

void SessionTest::whatIsNoSessionIsPassedOver()
{
    QFETCH(QByteArray, text);
    QVERIFY(QDir().mkpath(root() + "/left"));
    QVERIFY(write(root() + "/left/session.json", text));
    startKeeper(root());
    QVERIFY(!notice());
    QVERIFY(!QFile::exists(root() + "/left"));
}

void SessionTest::everyProgramHasItsOwnFolder()
{
    QLockFile other(root() + "/other/lock");
    QVERIFY(QDir().mkpath(root() + "/other"));
    QVERIFY(other.tryLock(0));
    startKeeper(root());
    openMap(path("plain.tif"));
    writeNow();
    QCOMPARE(sessionFiles(root()).size(), 1);
    QVERIFY(!QFile::exists(root() + "/other/session.json"));
    const auto permissions = QFile::permissions(QFileInfo(sessionFiles(root()).first()).path());
    QVERIFY(
        !(permissions & (QFile::ReadGroup | QFile::ReadOther))); // it tells what a user looks at
    QVERIFY(SessionFolder::rootFor("/a.ini") != SessionFolder::rootFor("/b.ini"));
}

int main(int argc, char** argv)
{
    setUpLogging(false);
    Application application(argc, argv, "Corvane Session Test");
    SessionTest test;
    return runEachInItsProcess(test, argc, argv); // the window ends the plugins
}
#include "SessionTest.moc"
