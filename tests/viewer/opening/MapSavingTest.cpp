#include <tests/viewer/support/StallingServer.h>
#include <tests/viewer/support/TestImages.h>

#include <viewer/maps/MapDocument.h>
#include <viewer/maps/MapWindow.h>
#include <viewer/opening/RecentFiles.h>
#include <viewer/batch/Startup.h>
#include <viewer/window/ViewerWindow.h>

#include <corvane/core/Application.h>
#include <corvane/core/PluginManager.h>
#include <corvane/map/Layer.h>
#include <corvane/map/MapCanvas.h>
#include <corvane/map/MapView.h>
#include <tests/support/EachInItsProcess.h>
#include <corvane/map/RasterLayer.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

using namespace Corvane;
using namespace Corvane::Viewer;

/// Map documents in the program's window: opening, saving, and the questions before something is
/// lost.
class MapSavingTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aNewMapIsSavedUnderTheNameThatIsChosen();
    void aMapThatHasAFileIsSavedIntoIt();
    void savingAsTakesTheNewName();
    void twoSavesGiveTheSameBytes();
    void aDiskThatIsFullLosesNothing();
    void theActionsNeedAMap();

    void allKindsOfLayersComeBack();
    void layersInTheMiddleOfOpeningAreSavedWhole();
    void theViewComesBackWithItsFractions();
    void aMapWithoutExtentsIsShownWhole();
    void manyLayersComeInTurns();
    void anOpenMapComesToTheFront();
    void aMapThatIsBeingReadIsNotOpenedASecondTime();
    void aMapThatIsBeingReadIsSavedWhole();
    void aMapAmongLayersOpensInItsOwnWindow();
    void aMapThatCannotBeReadIsTold();
    void layersThatFailAreListedInOneBox();
    void layersThatFailStayInTheMap();
    void savingAsksBeforeItDropsLayers();
    void xmlThatIsNoMapOpensAsALayer();
    void aSlowLayerLeavesTheWindowAlive();

    void whatIsAChange_data();
    void whatIsAChange();
    void anUnchangedMapClosesWithoutAWord();
    void aLayerThatOpensLaterIsNoChange();
    void cancelKeepsTheMap();
    void discardClosesTheMap();
    void savingClosesTheMapAfterwards();
    void aSaveThatFailsKeepsTheMap();
    void quittingAsksOfOneMapAfterTheOther();
    void quittingStopsAtTheFirstCancel();
    void aMapOnTheWholeScreenAsksToo();
    void thereIsOneQuestionAtATime();

    void theOpenDialogShowsMaps();
    void theRecentMenuListsWhatWasOpened();
    void theRecentMenuOpensWhatIsChosen();
    void theRecentListHasTenEntriesAndCanBeCleared();
    void addressesThatGiveAccessAreNotKept();

private:
    QString path(const QString& name) const { return folder->filePath(name); }
    QList<MapWindow*> mapWindows() const;
    MapWindow* open(const QStringList& files, int layers = 1);
    QAction* action(const QString& name) const { return window->findChild<QAction*>(name); }
    template <typename Dialog>
    Dialog* dialog(const QString& name) const
    {
        return window->findChild<Dialog*>(name);
    }
    void choose(const QString& file) const;
    void answer(QMessageBox::StandardButton button) const;
    MapWindow* changedMap(const QString& name = "coast.cmap");
    QString write(const QString& name, const QString& text) const;
    QStringList recentEntries() const;

    QTemporaryDir images;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<ViewerWindow> window;
};

namespace {

QByteArray contentOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString rasterElement(const QString& source)
{
    return QString("<layer class=\"Corvane::Map::GdalRasterLayer\"><datasource value=\"%1\"/>"
                   "</layer>")
        .arg(source);
}

/// The corners in full.
QString corners(const QRectF& rect)
{
    return QString("%1 %2 %3 %4")
        .arg(rect.left(), 0, 'g', 12)
        .arg(rect.top(), 0, 'g', 12)
        .arg(rect.right(), 0, 'g', 12)
        .arg(rect.bottom(), 0, 'g', 12);
}

} // namespace

void MapSavingTest::initTestCase()
{
    QVERIFY(images.isValid());
    QLocale::setDefault(QLocale("en_US"));
    Application::instance()->getSettings()->setValue("Gui/MapView/UseAnimation", false);
    TestImages::Layout layout;
    layout.size = QSize(300, 200);
    TestImages::writeRgb(images.filePath("metres.tif"), layout);
    layout.epsg = 4326;
    layout.origin = QPointF(10.25, 50.75);
    layout.cell = 0.0001;
    TestImages::writeRgb(images.filePath("degrees.tif"), layout);
}

void MapSavingTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    Application::instance()->getSettings()->remove("Viewer");
    Application::instance()->getSettings()->setValue("Viewer/folder", folder->path());
    window = std::make_unique<ViewerWindow>();
    window->resize(900, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void MapSavingTest::cleanup()
{
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<MapWindow*> MapSavingTest::mapWindows() const
{
    QList<MapWindow*> windows;
    for (QMdiSubWindow* subWindow : window->getMdiArea()->subWindowList()) {
        windows << qobject_cast<MapWindow*>(subWindow);
    }
    return windows;
}

/// The newest window, once everything in it is open.
MapWindow* MapSavingTest::open(const QStringList& files, int layers)
{
    window->openFiles(files);
    MapWindow* map = mapWindows().last();
    const auto isOpen = [map, layers] {
        const auto& stack = map->getView()->getLayers();
        return !map->isOpening() && stack.size() == layers &&
               std::all_of(stack.begin(), stack.end(),
                           [](Map::Layer* layer) { return layer->isValid(); });
    };
    if (!QTest::qWaitFor(isOpen)) {
        qWarning("%s does not open", qPrintable(files.join(' ')));
    }
    QCoreApplication::processEvents();
    return map;
}

void MapSavingTest::choose(const QString& file) const
{
    const auto chooser = dialog<QFileDialog>("saveMapDialog");
    QVERIFY(chooser);
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    const auto edit = chooser->findChild<QLineEdit*>("fileNameEdit");
    edit->selectAll();
    QTest::keyClicks(edit, file);
    QTest::mouseClick(
        chooser->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save),
        Qt::LeftButton);
}

void MapSavingTest::answer(QMessageBox::StandardButton button) const
{
    QTRY_VERIFY(dialog<QMessageBox>("saveQuestion"));
    const QPointer<QMessageBox> question = dialog<QMessageBox>("saveQuestion");
    QTest::mouseClick(question->button(button), Qt::LeftButton);
    QTRY_VERIFY(!question);
}

/// A map with a file, which has changed since.
MapWindow* MapSavingTest::changedMap(const QString& name)
{
    const QString file =
        write(name, "<mapcanvas><bounds tlx=\"500000\" tly=\"4650000\" "
                    "brx=\"500600\" bry=\"4649600\"/><layers>" +
                        rasterElement(images.filePath("metres.tif")) + "</layers></mapcanvas>");
    MapWindow* map = open({file});
    map->getView()->setDescription("another map");
    return map;
}

QString MapSavingTest::write(const QString& name, const QString& text) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        qFatal("cannot write %s", qPrintable(name));
    }
    return path(name);
}

QStringList MapSavingTest::recentEntries() const
{
    const auto menu = window->findChild<QMenu*>("recentMenu");
    emit menu->aboutToShow();
    QStringList entries;
    for (const QAction* entry : menu->actions()) {
        if (!entry->data().isNull()) {
            entries << entry->data().toString();
        }
    }
    return entries;
}

void MapSavingTest::aNewMapIsSavedUnderTheNameThatIsChosen()
{
    MapWindow* map = open({images.filePath("metres.tif")});
    QCOMPARE(map->getDocument()->getFileName(), QString());

    action("actionSave")->trigger();
    QCOMPARE(dialog<QFileDialog>("saveMapDialog")->selectedFiles(),
             QStringList({path("metres.cmap")}));
    choose(path("coast")); // the suffix is added

    QTRY_COMPARE(map->windowTitle(), QString("coast.cmap"));
    QCOMPARE(map->getDocument()->getFileName(), path("coast.cmap"));
    QCOMPARE(map->getView()->getDocumentName(), path("coast.cmap"));
    QVERIFY(contentOf(path("coast.cmap"))
                .startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE CorvaneMapCanvas>\n"
                            "<mapcanvas name=\"mapcanvas\" "
                            "version=\"1.0\">\n <bounds "));
    QVERIFY(!map->getDocument()->isChanged());
}

void MapSavingTest::aMapThatHasAFileIsSavedIntoIt()
{
    MapWindow* map = changedMap();
    QTest::keyClick(window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!dialog<QFileDialog>("saveMapDialog"));
    QTRY_VERIFY(!map->getDocument()->isChanged());
    QVERIFY(contentOf(path("coast.cmap")).contains("<description>another map</description>"));
}

void MapSavingTest::savingAsTakesTheNewName()
{
    MapWindow* map = changedMap();
    const QByteArray old = contentOf(path("coast.cmap"));
    QTest::keyClick(window->windowHandle(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    choose(path("other.cmap"));
    QTRY_COMPARE(map->getDocument()->getFileName(), path("other.cmap"));
    QCOMPARE(map->windowTitle(), QString("other.cmap"));
    QCOMPARE(contentOf(path("coast.cmap")), old);
    QVERIFY(contentOf(path("other.cmap")).contains("another map"));
}

void MapSavingTest::twoSavesGiveTheSameBytes()
{
    MapWindow* map = changedMap();
    QSignalSpy saved(map->getDocument(), &MapDocument::saved);
    action("actionSave")->trigger();
    QTRY_COMPARE(saved.size(), 1);
    const QByteArray first = contentOf(path("coast.cmap"));
    for (int seed = 1; seed < 5; ++seed) {
        qSetGlobalQHashSeed(seed);
        action("actionSave")->trigger();
        action("actionSave")->trigger(); // while the first is under way
        QTRY_COMPARE(saved.size(), 1 + 2 * seed);
        QCOMPARE(contentOf(path("coast.cmap")), first);
    }
    qSetGlobalQHashSeed(-1);
}

void MapSavingTest::aDiskThatIsFullLosesNothing()
{
    MapWindow* map = changedMap();
    const QByteArray old = contentOf(path("coast.cmap"));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before = {};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit full = before;
    full.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &full);
    action("actionSave")->trigger();
    const bool told =
        QTest::qWaitFor([this] { return dialog<QMessageBox>("saveMapFailure") != nullptr; });
    setrlimit(RLIMIT_FSIZE, &before);

    QVERIFY(told);
    QCOMPARE(dialog<QMessageBox>("saveMapFailure")->text(),
             "cannot write " + path("coast.cmap") + ": File too large");
    QCOMPARE(contentOf(path("coast.cmap")), old);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList({"coast.cmap"}));
    QVERIFY(map->getDocument()->isChanged());
}

void MapSavingTest::theActionsNeedAMap()
{
    QVERIFY(!action("actionSave")->isEnabled());
    QVERIFY(!action("actionSaveAs")->isEnabled());
    open({images.filePath("metres.tif")});
    QVERIFY(action("actionSave")->isEnabled());
    QVERIFY(action("actionSaveAs")->isEnabled());
}

void MapSavingTest::allKindsOfLayersComeBack()
{
    MapWindow* map = open({images.filePath("metres.tif")});
    auto* raster = qobject_cast<Map::RasterLayer*>(map->getView()->getLayerAt(0));
    raster->setBandList({3, 1, 2});
    raster->setTransparency(0.25);
    raster->setDescription("the coast <1>");
    raster->setComments("two\nlines");
    raster->setMaxScale(123456.5);
    const QString tiles = "http://127.0.0.1:9/{z}/{x}/{y}.png?a=b&c=d";
    QCOMPARE(map->getView()->addLayer("Corvane::Map::WebTileLayer", tiles, "the streets"), 1);
    map->getView()->getLayerAt(1)->setVisible(false);
    map->getView()->getLayerAt(1)->setProperty("MaxZoom", 12);
    map->getView()->getLayerAt(1)->setProperty("UserAgentSuffix", "me");
    const QString remote = "http://127.0.0.1:9/remote.tif"; // nobody is there: it stays invalid
    map->getView()->addLayer("Corvane::Map::GdalRasterLayer", remote, "far");
    map->getView()->getLayerAt(2)->setProperty("Bands", "2");
    map->getView()->setBounds(500100.5, 4649900.25, 500200.5, 4649800.25);
    const QRectF shown = map->getView()->getBounds();
    action("actionSave")->trigger();
    choose(path("all.cmap"));
    QTRY_VERIFY(QFile::exists(path("all.cmap")));
    QTRY_VERIFY(!map->getDocument()->isChanged());
    map->close();
    QTRY_VERIFY(mapWindows().isEmpty());

    window->openFiles({path("all.cmap")});
    map = mapWindows().first();
    QTRY_COMPARE(map->getView()->getNumberOfLayers(), 3);
    raster = qobject_cast<Map::RasterLayer*>(map->getView()->getLayerAt(0));
    QTRY_VERIFY(raster->isValid());
    QCOMPARE(raster->getDataSource(), images.filePath("metres.tif"));
    QCOMPARE(raster->getBandList(), (QVector<qint32>{3, 1, 2}));
    QCOMPARE(raster->getTransparency(), 0.25);
    QCOMPARE(raster->getDescription(), QString("the coast <1>"));
    QCOMPARE(raster->getComments(), QString("two\nlines"));
    QCOMPARE(raster->getMaxScale(), 123456.5);
    Map::Layer* web = map->getView()->getLayerAt(1);
    QVERIFY(web->isValid());
    QCOMPARE(web->getDataSource(), tiles);
    QCOMPARE(web->getDescription(), QString("the streets"));
    QVERIFY(!web->isVisible());
    QCOMPARE(web->property("MaxZoom").toInt(), 12);
    QCOMPARE(web->property("UserAgentSuffix").toString(), QString("me"));
    Map::Layer* far = map->getView()->getLayerAt(2);
    QCOMPARE(far->getDataSource(), remote);
    QCOMPARE(far->getDescription(), QString("far"));
    QCOMPARE(far->property("Bands").toString(), QString("2"));
    QCOMPARE(corners(map->getView()->getBounds()), corners(shown));
    // the one that nobody serves stops nobody
    QTRY_VERIFY(window->findChild<QWidget*>("sourceTrouble")->isVisible());
    QVERIFY(!dialog<QMessageBox>("openFailures"));
    QVERIFY(!map->getDocument()->isChanged());
}

void MapSavingTest::layersInTheMiddleOfOpeningAreSavedWhole()
{
    StallingServer server(QByteArray(1000, ' '), 0);
    const QString source = server.addressOf("silent.tif");
    const QString file =
        write("slow.cmap",
              "<mapcanvas><layers><layer class=\"Corvane::Map::GdalRasterLayer\"><datasource "
              "value=\"" +
                  source +
                  "\"/><param name=\"Bands\" value=\"3,2,1\"/><param name=\"Transparency\" "
                  "value=\"0.5\"/><param name=\"Description\" value=\"far\"/></layer></layers>"
                  "</mapcanvas>");
    window->openFiles({file});
    MapWindow* map = mapWindows().first();
    QTRY_COMPARE(map->getView()->getNumberOfLayers(), 1);
    QVERIFY(!map->getView()->getLayerAt(0)->isValid());
    QSignalSpy saved(map->getDocument(), &MapDocument::saved);

    action("actionSave")->trigger();

    QTRY_COMPARE(saved.size(), 1);
    const QByteArray text = contentOf(file);
    QVERIFY(text.contains("<datasource value=\"" + source.toUtf8() + "\"/>"));
    QVERIFY(text.contains("<param name=\"Bands\" value=\"3,2,1\"/>"));
    QVERIFY(text.contains("<param name=\"Transparency\" value=\"0.5\"/>"));
    QVERIFY(text.contains("<param name=\"Description\" value=\"far\"/>"));
}

void MapSavingTest::theViewComesBackWithItsFractions()
{
    MapWindow* map = open({images.filePath("degrees.tif")});
    action("actionZoomIn")->trigger();
    const QRectF shown = map->getView()->getBounds();
    QVERIFY(shown.width() < 0.1); // a fraction of a degree
    action("actionSave")->trigger();
    choose(path("degrees.cmap"));
    QTRY_VERIFY(!map->getDocument()->getFileName().isEmpty());
    map->close();
    QTRY_VERIFY(mapWindows().isEmpty());

    map = open({path("degrees.cmap")});
    QCOMPARE(corners(map->getView()->getBounds()), corners(shown));
}

void MapSavingTest::aMapWithoutExtentsIsShownWhole()
{
    MapWindow* plain = open({images.filePath("metres.tif")});
    const QRectF whole = plain->getView()->getBounds();
    plain->close();
    QTRY_VERIFY(mapWindows().isEmpty());
    MapWindow* map =
        open({write("a.cmap", "<mapcanvas><layers>" + rasterElement(images.filePath("metres.tif")) +
                                  "</layers></mapcanvas>")});
    QCOMPARE(corners(map->getView()->getBounds()), corners(whole));
}

void MapSavingTest::manyLayersComeInTurns()
{
    constexpr int count = 3000;
    const QString file =
        write("a.cmap", "<mapcanvas><layers>" + rasterElement("/missing.tif").repeated(count) +
                            "</layers></mapcanvas>");
    window->openFiles({file});
    QPointer<MapWindow> map = mapWindows().first();
    QSet<int> seen; // between two turns
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { seen.insert(map->getView()->getNumberOfLayers()); });
    timer.start(0);
    QTRY_COMPARE_WITH_TIMEOUT(map->getView()->getNumberOfLayers(), count, 30000);
    timer.stop();
    QVERIFY2(seen.size() > 3, "the window stood still");
    QTRY_COMPARE(map->windowTitle(), QString("a.cmap"));
    QVERIFY(!map->getDocument()->isChanged());

    // one that is closed meanwhile is no change either
    map->close();
    QTRY_VERIFY(!map);
    window->openFiles({file});
    map = mapWindows().first();
    QTRY_VERIFY(map->getView()->getNumberOfLayers() > 0);
    QVERIFY(map->getView()->getNumberOfLayers() < count);
    map->close();
    QTRY_VERIFY(!map);
    QVERIFY(!dialog<QMessageBox>("saveQuestion"));
}

void MapSavingTest::anOpenMapComesToTheFront()
{
    MapWindow* map = changedMap();
    MapWindow* other = open({images.filePath("degrees.tif")});
    QCOMPARE(window->getActiveMapWindow(), other);
    window->openFiles({path("coast.cmap")});
    QCOMPARE(window->getActiveMapWindow(), map);
    QCOMPARE(mapWindows().size(), 2);
}

void MapSavingTest::aMapThatIsBeingReadIsNotOpenedASecondTime()
{
    const QString file =
        write("a.cmap", "<mapcanvas><layers>" + rasterElement(images.filePath("metres.tif")) +
                            "</layers></mapcanvas>");
    window->openFiles({file, file});
    window->openFiles({file});
    QCOMPARE(mapWindows().size(), 1);
    QTRY_COMPARE(mapWindows().first()->getDocument()->getFileName(), file);
    QTRY_COMPARE(mapWindows().first()->getView()->getNumberOfLayers(), 1);
}

void MapSavingTest::aMapThatIsBeingReadIsSavedWhole()
{
    constexpr int count = 3000;
    const QString file =
        write("a.cmap", "<mapcanvas><layers>" + rasterElement("/missing.tif").repeated(count) +
                            "</layers></mapcanvas>");
    window->openFiles({file});
    MapWindow* const map = mapWindows().first();
    QTRY_VERIFY(map->getView()->getNumberOfLayers() > 0);
    QVERIFY(map->getView()->getNumberOfLayers() < count);
    action("actionSave")->trigger();
    QVERIFY(!dialog<QFileDialog>("saveMapDialog")); // it has a name, which is not known yet
    QTRY_VERIFY_WITH_TIMEOUT(contentOf(file).contains("<?xml"), 30000);
    QCOMPARE(contentOf(file).count("<layer "), count);
}

void MapSavingTest::aMapAmongLayersOpensInItsOwnWindow()
{
    MapWindow* map = open({images.filePath("metres.tif")});
    const QString file =
        write("a.cmap", "<mapcanvas><layers>" + rasterElement(images.filePath("degrees.tif")) +
                            "</layers></mapcanvas>");
    window->addFiles({file, images.filePath("degrees.tif")}, map);
    QCOMPARE(mapWindows().size(), 2);
    QTRY_COMPARE(map->getView()->getNumberOfLayers(), 2);
    QTRY_COMPARE(mapWindows().last()->getView()->getNumberOfLayers(), 1);
    QCOMPARE(mapWindows().last()->windowTitle(), QString("a.cmap"));
}

void MapSavingTest::aMapThatCannotBeReadIsTold()
{
    window->openFiles({path("missing.cmap"),
                       write("deep.cmap", QString("<mapcanvas>").repeated(100000)),
                       write("other.cmap", "<actions/>")});
    QTRY_VERIFY(dialog<QMessageBox>("openFailures"));
    QTRY_VERIFY(mapWindows().isEmpty());
    const auto text = [this] { return dialog<QMessageBox>("openFailures")->informativeText(); };
    QTRY_VERIFY(text().contains(path("missing.cmap") + ": No such file or directory"));
    QTRY_VERIFY(text().contains(path("deep.cmap") + ": its elements are nested too deeply"));
    QTRY_VERIFY(text().contains(path("other.cmap") + ": "));
    QCOMPARE(recentEntries(), QStringList());
}

void MapSavingTest::layersThatFailAreListedInOneBox()
{
    write("damaged.tif", "II*");
    const QString file =
        write("a.cmap", "<mapcanvas><layers><layer class=\"Nobody\"/><layer class=\"No\"/>" +
                            rasterElement("missing.tif") + rasterElement(path("damaged.tif")) +
                            rasterElement(images.filePath("metres.tif")) + "</layers></mapcanvas>");
    window->openFiles({file});
    QTRY_VERIFY(dialog<QMessageBox>("openFailures"));
    const auto lines = [this] {
        return dialog<QMessageBox>("openFailures")->informativeText().split('\n');
    };
    QTRY_COMPARE(lines().size(), 4);
    QCOMPARE(window->findChildren<QMessageBox*>().size(), 1);
    const QString nobody =
        ": The plugin manager could not find a layer class to handle the type '%1'.";
    QVERIFY(lines().contains(file + nobody.arg("Nobody")));
    QVERIFY(lines().contains(file + nobody.arg("No")));
    QVERIFY(lines().contains(file + ": cannot open " + path("missing.tif") +
                             ": the file does not exist"));
    QCOMPARE(lines().filter(file + ": cannot open " + path("damaged.tif") + ": ").size(), 1);
    QTRY_COMPARE(mapWindows().first()->windowTitle(), QString("a.cmap"));
}

void MapSavingTest::layersThatFailStayInTheMap()
{
    const QString file = write("a.cmap", "<mapcanvas><layers>" + rasterElement("/missing.tif") +
                                             rasterElement("beside.tif") + "</layers></mapcanvas>");
    window->openFiles({file});
    QTRY_VERIFY(dialog<QMessageBox>("openFailures"));
    MapWindow* map = mapWindows().first();
    QCOMPARE(map->getView()->getNumberOfLayers(), 2);
    QVERIFY(!map->getDocument()->isChanged());
    QSignalSpy saved(map->getDocument(), &MapDocument::saved);
    action("actionSave")->trigger();
    QTRY_COMPARE(saved.size(), 1);
    QVERIFY(contentOf(file).contains("<datasource value=\"/missing.tif\"/>"));
    QVERIFY(
        contentOf(file).contains("<datasource value=\"" + path("beside.tif").toUtf8() + "\"/>"));

    // it is there again once the file is
    map->close();
    QVERIFY(QFile::copy(images.filePath("metres.tif"), path("beside.tif")));
    QTRY_VERIFY(mapWindows().isEmpty());
    window->openFiles({file});
    QTRY_COMPARE(mapWindows().first()->getView()->getNumberOfLayers(), 2);
    QTRY_VERIFY(mapWindows().first()->getView()->getLayerAt(1)->isValid());
}

void MapSavingTest::savingAsksBeforeItDropsLayers()
{
    const QString file =
        write("a.cmap", "<mapcanvas><layers><layer class=\"Nobody\"/>" +
                            rasterElement(images.filePath("metres.tif")) + "</layers></mapcanvas>");
    MapWindow* map = open({file});
    QVERIFY(!map->getDocument()->isChanged()); // closing it loses nothing
    QTRY_VERIFY(dialog<QMessageBox>("openFailures"));
    dialog<QMessageBox>("openFailures")->close();
    const QByteArray old = contentOf(file);

    action("actionSave")->trigger();
    auto* question = dialog<QMessageBox>("missingLayersQuestion");
    QVERIFY(question);
    QVERIFY(question->text().contains("a.cmap"));
    QTest::mouseClick(question->button(QMessageBox::Cancel), Qt::LeftButton);
    QTRY_VERIFY(!dialog<QMessageBox>("missingLayersQuestion"));
    QCOMPARE(contentOf(file), old);

    QSignalSpy saved(map->getDocument(), &MapDocument::saved);
    action("actionSave")->trigger();
    QTest::mouseClick(dialog<QMessageBox>("missingLayersQuestion")->button(QMessageBox::Save),
                      Qt::LeftButton);
    QTRY_COMPARE(saved.size(), 1);
    QVERIFY(!contentOf(file).contains("Nobody"));
    QTRY_VERIFY(!dialog<QMessageBox>("missingLayersQuestion"));
    action("actionSave")->trigger(); // the file has no more than the map now
    QVERIFY(!dialog<QMessageBox>("missingLayersQuestion"));
    QTRY_COMPARE(saved.size(), 2);
}

void MapSavingTest::xmlThatIsNoMapOpensAsALayer()
{
    const QString image =
        write("image.xml", "<VRTDataset rasterXSize=\"300\" rasterYSize=\"200\"><VRTRasterBand "
                           "dataType=\"Byte\" band=\"1\"><SimpleSource><SourceFilename>" +
                               images.filePath("metres.tif") +
                               "</SourceFilename><SourceBand>1</SourceBand></SimpleSource>"
                               "</VRTRasterBand></VRTDataset>");
    MapWindow* map = open({image});
    QCOMPARE(map->getView()->getLayerAt(0)->getDataSource(), image);
    QCOMPARE(map->windowTitle(), QString("image.xml"));
    QCOMPARE(map->getDocument()->getFileName(), QString());
}

void MapSavingTest::aSlowLayerLeavesTheWindowAlive()
{
    StallingServer server(QByteArray(1000, ' '), 0);
    QString layers;
    for (int i = 0; i < 20; ++i) {
        layers += rasterElement(server.addressOf(QString("silent%1.tif").arg(i)));
    }
    window->openFiles(
        {write("slow.cmap", "<mapcanvas><layers>" + layers + "</layers></mapcanvas>")});
    QPointer<MapWindow> map = mapWindows().first();
    QTRY_COMPARE(map->getView()->getNumberOfLayers(), 20);
    QTRY_COMPARE(map->windowTitle(), QString("slow.cmap"));
    // saving needs none of the threads that wait for the server
    QSignalSpy saved(map->getDocument(), &MapDocument::saved);
    action("actionSave")->trigger();
    QTRY_COMPARE(saved.size(), 1);
    action("actionClose")->trigger();
    QTRY_VERIFY(!map);
}

void MapSavingTest::whatIsAChange_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("changes");
    QTest::newRow("looking elsewhere is none") << "zoom" << false;
    QTest::newRow("a window of another size is none") << "resize" << false;
    QTest::newRow("a layer more") << "add" << true;
    QTest::newRow("a layer less") << "delete" << true;
    QTest::newRow("another order") << "move" << true;
    QTest::newRow("a hidden layer") << "hide" << true;
    QTest::newRow("a layer's setting") << "transparency" << true;
    QTest::newRow("another title") << "title" << true;
    QTest::newRow("other boxes") << "boxes" << true;
    QTest::newRow("back to what it was is none") << "back" << false;
}

void MapSavingTest::whatIsAChange()
{
    QFETCH(QString, what);
    QFETCH(bool, changes);
    const QString raster = rasterElement(images.filePath("metres.tif"));
    MapWindow* map = open(
        {write("a.cmap", "<mapcanvas><layers>" + raster + raster + "</layers></mapcanvas>")}, 2);
    Map::MapView* view = map->getView();
    QVERIFY(!map->getDocument()->isChanged());
    Map::Layer* layer = view->getLayerAt(0);

    if (what == "zoom") {
        action("actionZoomIn")->trigger();
    } else if (what == "resize") {
        map->showNormal();
        map->resize(300, 300);
    } else if (what == "add") {
        view->addLayer("Corvane::Map::GdalRasterLayer", images.filePath("degrees.tif"));
    } else if (what == "delete") {
        view->deleteLayerAt(0);
    } else if (what == "move") {
        view->moveLayer(0, 1);
    } else if (what == "hide") {
        layer->setVisible(false);
    } else if (what == "transparency") {
        layer->setProperty("Transparency", 0.5);
    } else if (what == "title") {
        view->setDescription("other");
    } else if (what == "boxes") {
        view->getMapCanvas()->setDrawMapBBox(true);
    } else if (what == "back") {
        view->moveLayer(0, 1);
        view->moveLayer(0, 1);
        layer->setVisible(false);
        layer->setVisible(true);
    }
    QCOMPARE(map->getDocument()->isChanged(), changes);

    QMetaProperty property;
    QVariant value;
    emit view->layerPropertyChanged(layer, &property, value); // as the panels do
    QTRY_COMPARE(map->windowTitle(), QString(changes ? "a.cmap *" : "a.cmap"));
}

void MapSavingTest::anUnchangedMapClosesWithoutAWord()
{
    QPointer<MapWindow> map = open({images.filePath("metres.tif")});
    action("actionZoomIn")->trigger();
    map->close();
    QTRY_VERIFY(!map);
    map = changedMap();
    map->getView()->setDescription("Map");
    map->close();
    QTRY_VERIFY(!map);
    QVERIFY(!dialog<QMessageBox>("saveQuestion"));
}

void MapSavingTest::aLayerThatOpensLaterIsNoChange()
{
    QString layers;
    for (int i = 0; i < 30; ++i) { // not all of them open at once
        layers += rasterElement(images.filePath("metres.tif"));
    }
    MapWindow* map =
        open({write("a.cmap", "<mapcanvas><layers>" + layers + "</layers></mapcanvas>")}, 30);
    QVERIFY(!map->getDocument()->isChanged());

    StallingServer server(QByteArray(1000, ' '), 1000); // all of it, and no image
    window->openFiles({write(
        "b.cmap", "<mapcanvas><layers>" + rasterElement(server.addressOf("none.tif")) +
                      rasterElement(images.filePath("metres.tif")) + "</layers></mapcanvas>")});
    QTRY_VERIFY(dialog<QMessageBox>("openFailures"));
    map = mapWindows().last();
    QCOMPARE(map->getView()->getNumberOfLayers(), 2);
    QTRY_VERIFY(map->getView()->getLayerAt(1)->isValid());
    QVERIFY(!map->getDocument()->isChanged());
}

void MapSavingTest::cancelKeepsTheMap()
{
    QPointer<MapWindow> map = changedMap();
    map->close();
    QTRY_VERIFY(dialog<QMessageBox>("saveQuestion"));
    QCOMPARE(dialog<QMessageBox>("saveQuestion")->text(),
             QString("Save the changes to coast.cmap?"));
    answer(QMessageBox::Cancel);
    QVERIFY(map);
    QVERIFY(map->isVisible());
    QVERIFY(map->getDocument()->isChanged());
}

void MapSavingTest::discardClosesTheMap()
{
    QPointer<MapWindow> map = changedMap();
    const QByteArray old = contentOf(path("coast.cmap"));
    map->close();
    answer(QMessageBox::Discard);
    QTRY_VERIFY(!map);
    QCOMPARE(contentOf(path("coast.cmap")), old);
}

void MapSavingTest::savingClosesTheMapAfterwards()
{
    QPointer<MapWindow> map = changedMap();
    map->close();
    answer(QMessageBox::Save);
    QTRY_VERIFY(!map);
    QVERIFY(contentOf(path("coast.cmap")).contains("another map"));

    // a map without a file asks for its name first
    map = open({images.filePath("metres.tif")});
    map->getView()->getLayerAt(0)->setVisible(false);
    map->close();
    answer(QMessageBox::Save);
    choose(path("new.cmap"));
    QTRY_VERIFY(!map);
    QVERIFY(contentOf(path("new.cmap")).contains("<param name=\"Visible\" value=\"false\"/>"));

    // and stays when none is given
    map = open({images.filePath("metres.tif")});
    map->getView()->getLayerAt(0)->setVisible(false);
    map->close();
    answer(QMessageBox::Save);
    dialog<QFileDialog>("saveMapDialog")->reject();
    QTRY_VERIFY(!dialog<QFileDialog>("saveMapDialog"));
    QVERIFY(map);
    QVERIFY(map->isVisible());
}

void MapSavingTest::aSaveThatFailsKeepsTheMap()
{
    QPointer<MapWindow> map = changedMap();
    folder->remove(); // as a disk that is taken out
    map->close();
    answer(QMessageBox::Save);
    QTRY_VERIFY(dialog<QMessageBox>("saveMapFailure"));
    QVERIFY(map);
    QVERIFY(map->isVisible());
    QVERIFY(map->getDocument()->isChanged());
}

void MapSavingTest::quittingAsksOfOneMapAfterTheOther()
{
    QPointer<MapWindow> first = changedMap("one.cmap");
    QPointer<MapWindow> second = changedMap("two.cmap");
    open({images.filePath("metres.tif")});
    action("actionQuit")->trigger();
    QVERIFY(window->isVisible());
    QCOMPARE(window->getActiveMapWindow(), first.data());
    answer(QMessageBox::Save);
    QTRY_VERIFY(dialog<QMessageBox>("saveQuestion"));
    QCOMPARE(dialog<QMessageBox>("saveQuestion")->text(), QString("Save the changes to two.cmap?"));
    QCOMPARE(window->getActiveMapWindow(), second.data());
    answer(QMessageBox::Discard);
    QTRY_VERIFY(!window->isVisible());
    QTRY_VERIFY(mapWindows().isEmpty());
    QVERIFY(contentOf(path("one.cmap")).contains("another map"));
    QVERIFY(!contentOf(path("two.cmap")).contains("another map"));
}

void MapSavingTest::quittingStopsAtTheFirstCancel()
{
    QPointer<MapWindow> first = changedMap("one.cmap");
    QPointer<MapWindow> second = changedMap("two.cmap");
    window->close();
    answer(QMessageBox::Discard);
    answer(QMessageBox::Cancel);
    QVERIFY(window->isVisible());
    QVERIFY(first && second);
    // what was given up before is asked again
    window->close();
    QTRY_VERIFY(dialog<QMessageBox>("saveQuestion"));
    QCOMPARE(dialog<QMessageBox>("saveQuestion")->text(), QString("Save the changes to one.cmap?"));
}

void MapSavingTest::aMapOnTheWholeScreenAsksToo()
{
    QPointer<MapWindow> map = changedMap();
    QPointer<Map::MapView> view = map->getView();
    action("actionFullScreenMap")->trigger();
    QVERIFY(view->isFullScreen());
    view->close();
    auto* question = view->findChild<QMessageBox*>("saveQuestion"); // over the screen
    QVERIFY(question);
    QVERIFY(map && view && view->isVisible());
    QTest::mouseClick(question->button(QMessageBox::Discard), Qt::LeftButton);
    QTRY_VERIFY(!map);
    QVERIFY(!view);
}

void MapSavingTest::thereIsOneQuestionAtATime()
{
    MapWindow* map = changedMap();
    map->close();
    map->close();
    window->close();
    QCOMPARE(window->findChildren<QMessageBox*>("saveQuestion").size(), 1);
    answer(QMessageBox::Cancel);
    QVERIFY(window->isVisible());
}

void MapSavingTest::theOpenDialogShowsMaps()
{
    action("actionOpen")->trigger();
    const QStringList filters = dialog<QFileDialog>("openDialog")->nameFilters();
    QVERIFY2(filters.first().startsWith("All supported files (") &&
                 filters.first().endsWith(" *.xml *.cmap)"),
             qPrintable(filters.first()));
    QCOMPARE(filters.last(), QString("Corvane map (*.cmap)"));
    dialog<QFileDialog>("openDialog")->close();
    QTRY_VERIFY(!dialog<QFileDialog>("openDialog"));

    open({images.filePath("metres.tif")});
    action("actionAddLayer")->trigger();
    QVERIFY(!dialog<QFileDialog>("openDialog")->nameFilters().first().contains("cmap"));
}

void MapSavingTest::theRecentMenuListsWhatWasOpened()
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

void MapSavingTest::theRecentMenuOpensWhatIsChosen()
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

void MapSavingTest::theRecentListHasTenEntriesAndCanBeCleared()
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

void MapSavingTest::addressesThatGiveAccessAreNotKept()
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

int main(int argc, char** argv)
{
    setUpLogging(false);
    Application application(argc, argv, "Corvane Viewer Test");
    MapSavingTest test;
    return runEachInItsProcess(test, argc, argv); // the window ends the plugins
}
#include "MapSavingTest.moc"
