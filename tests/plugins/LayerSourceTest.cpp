#include <corvane/map/ILayerSource.h>

#include <tests/plugins/LayerProbe.h>
#include <tests/plugins/SourceServer.h>
#include <tests/plugins/TestRasters.h>

#include <plugins/common/GdalAccess.h>
#include <plugins/common/OpeningRetry.h>
#include <plugins/common/SourceHealth.h>
#include <plugins/common/SourceReports.h>
#include <plugins/common/TileCache.h>
#include <plugins/common/WebClock.h>
#include <plugins/imageserver/ImageServerLayer.h>
#include <plugins/raster/GdalRasterLayer.h>
#include <plugins/vector/OgrVectorLayer.h>
#include <plugins/webtiles/WebTileLayer.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

using namespace Corvane;
using namespace Corvane::Map;
using namespace Corvane::Tests;

using State = SourceReport::State;
Q_DECLARE_METATYPE(SourceReport::State)

namespace {

constexpr int generous = 60000;         // milliseconds, for what has to come at some time
constexpr qint64 start = 1700000000000; // milliseconds since 1970, where the clock stands

const char* const shapes =
    R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"a"},
        "geometry":{"type":"Point","coordinates":[12.5,47.5]}}]})";

std::unique_ptr<Layer> makeLayer(const QString& kind)
{
    if (kind == "raster") {
        return std::make_unique<GdalRasterLayer>();
    }
    if (kind == "vector") {
        return std::make_unique<OgrVectorLayer>();
    }
    if (kind == "tiles") {
        return std::make_unique<WebTileLayer>();
    }
    return std::make_unique<ImageServerLayer>();
}

ILayerSource* sourceOf(Layer& layer)
{
    return qobject_cast<ILayerSource*>(&layer);
}

State stateOf(Layer& layer)
{
    return sourceOf(layer)->getSourceReport().state;
}

} // namespace

/// What layers tell of their sources, and how they find them again.
class LayerSourceTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void aServerThatIsNotThereIsWaitedForAndNoticed_data() { addKinds(); }
    void aServerThatIsNotThereIsWaitedForAndNoticed();
    void aServerThatNeverAnswersIsWaitedForAndNoticed_data() { addKinds(); }
    void aServerThatNeverAnswersIsWaitedForAndNoticed();
    void aRefusalWaitsForTheUser_data() { addKinds(); }
    void aRefusalWaitsForTheUser();
    void aLayerMayGoWhileItWaits_data() { addKinds(); }
    void aLayerMayGoWhileItWaits();
    void anotherSourceEndsTheWaiting();
    void aFailureIsLoggedOnce();
    void aNameThatNobodyKnowsIsWaitedFor();

    void filesOfThisMachineTellNothing();
    void tilesThatWereNotAskedForTellSo();
    void oldTilesStandInUntilNewOnesCome();
    void oldTilesStandInForAServerThatIsLeftAlone();
    void oldTilesThatMustBeCheckedDoNotStandIn();
    void aRefusalIsStrongerThanAnOldTile();

    void pausesGrowToTwoMinutes();
    void answersThatTakeSecondsAreSlow();
    void whatIsTroubleIsTold_data();
    void whatIsTroubleIsTold();
    void statusesThatMayPass_data();
    void statusesThatMayPass();
    void whatGdalSaysMayPass_data();
    void whatGdalSaysMayPass();
    void hostsAreFoundInNames_data();
    void hostsAreFoundInNames();

private:
    void addKinds();
    void serveAll(SourceServer& server) const;

    QTemporaryDir folder;
    QByteArray raster;
};

void LayerSourceTest::initTestCase()
{
    qputenv("GDAL_HTTP_TIMEOUT", "1"); // seconds, for a server that never answers
    qputenv("GDAL_HTTP_CONNECTTIMEOUT", "1");
    RasterRecipe recipe;
    recipe.value = plainValue;
    QVERIFY(makeRaster(folder.filePath("image.tif"), recipe));
    QFile file(folder.filePath("image.tif"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    raster = file.readAll();
}

void LayerSourceTest::cleanup()
{
    QVERIFY(QThreadPool::globalInstance()->waitForDone(generous));
    TileCache::instance().setFolder(QString(), 0);
    WebClock::standAt(-1);
}

void LayerSourceTest::addKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::newRow("a raster") << "raster"
                              << "/a/image.tif";
    QTest::newRow("vectors") << "vector"
                             << "/shapes.geojson";
    QTest::newRow("web tiles") << "tiles"
                               << "/wmts.xml#layer=chart";
    QTest::newRow("an image of an image server") << "image"
                                                 << "/image.tif|ann|secret";
}

void LayerSourceTest::serveAll(SourceServer& server) const
{
    server.serve("/a/image.tif", raster);
    server.serve("/shapes.geojson", shapes);
    server.on("/wmts.xml", HttpReply::data(capabilities(server.port()), "application/xml"));
}

void LayerSourceTest::aServerThatIsNotThereIsWaitedForAndNoticed()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    const int port = closedPort();
    const auto layer = makeLayer(kind);
    QSignalSpy opened(layer.get(), SIGNAL(sourceOpened(bool)));
    layer->setDataSource(sourceAt(port, target));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(*layer), State::Waiting, generous);
    const SourceReport report = sourceOf(*layer)->getSourceReport();
    QCOMPARE(report.host, QString("127.0.0.1:%1").arg(port));
    QVERIFY(report.isTrouble());
    QVERIFY(!report.reason.isEmpty());
    QCOMPARE(report.reason, layer->getLastError());
    QVERIFY(report.waitingUntil > 0);
    QVERIFY(!layer->isValid());

    opened.clear();
    SourceServer server(port);
    serveAll(server);
    QTRY_VERIFY_WITH_TIMEOUT(layer->isValid(), generous);
    QCOMPARE(opened.last().first().toBool(), true);
    QVERIFY(!sourceOf(*layer)->getSourceReport().isTrouble());
    QCOMPARE(layer->getLastError(), QString());
}

void LayerSourceTest::aServerThatNeverAnswersIsWaitedForAndNoticed()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    auto silent = std::make_unique<QTcpServer>(); // its system takes connections, and nobody reads
    QVERIFY(silent->listen(QHostAddress::LocalHost));
    const int port = silent->serverPort();
    const auto layer = makeLayer(kind);
    layer->setProperty("Deadline", 1.0);
    QVERIFY(layer->setDataSource(sourceAt(port, target)));
    QCOMPARE(stateOf(*layer), State::Opening);
    QCOMPARE(sourceOf(*layer)->getSourceReport().host, QString("127.0.0.1:%1").arg(port));
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(),
             0); // which is for those that answer
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(*layer), State::Waiting, generous);
    QVERIFY(!layer->isValid());

    silent.reset();
    SourceServer server(port);
    serveAll(server);
    QTRY_VERIFY_WITH_TIMEOUT(layer->isValid(), generous);
    QVERIFY(!sourceOf(*layer)->getSourceReport().isTrouble());
}

void LayerSourceTest::aRefusalWaitsForTheUser()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    SourceServer server;
    server.on("/tiles/image.tif", HttpReply::withStatus(404));
    const auto layer = makeLayer(kind);
    layer->setDataSource(server.url(target));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(*layer), State::Failed, generous);
    QCOMPARE(sourceOf(*layer)->getSourceReport().waitingUntil, qint64(0));
    QVERIFY(!sourceOf(*layer)->getSourceReport().reason.isEmpty());

    serveAll(server);
    server.on("/tiles/image.tif", [](const HttpRequest&) { return gridReply(); });
    sourceOf(*layer)->retrySource();
    QCOMPARE(stateOf(*layer), State::Opening);
    QTRY_VERIFY_WITH_TIMEOUT(layer->isValid(), generous);
    QVERIFY(!sourceOf(*layer)->getSourceReport().isTrouble());
}

void LayerSourceTest::aLayerMayGoWhileItWaits()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    const int port = closedPort();
    auto layer = makeLayer(kind);
    layer->setDataSource(sourceAt(port, target));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(*layer), State::Waiting, generous);
    sourceOf(*layer)->retrySource();
    layer.reset(); // while it is asked for again
    const SourceServer server(port);
    QCoreApplication::processEvents();
    layer = makeLayer(kind);
    layer->setDataSource(sourceAt(closedPort(), target));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(*layer), State::Waiting, generous);
}

void LayerSourceTest::anotherSourceEndsTheWaiting()
{
    GdalRasterLayer layer;
    layer.setDataSource(sourceAt(closedPort(), "/a/image.tif"));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(layer), State::Waiting, generous);
    QVERIFY(layer.setDataSource(folder.filePath("image.tif")));
    QTRY_VERIFY_WITH_TIMEOUT(layer.isValid(), generous);
    QCOMPARE(stateOf(layer), State::Local);
    layer.retrySource();
    QVERIFY(layer.isValid());
}

void LayerSourceTest::aFailureIsLoggedOnce()
{
    const LogLines log;
    GdalRasterLayer layer;
    layer.setDataSource(sourceAt(closedPort(), "/once.tif"));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(layer), State::Waiting, generous);
    QCOMPARE(log.holding("once.tif").size(), 1);
    const qint64 first = layer.getSourceReport().waitingUntil;
    QTRY_VERIFY_WITH_TIMEOUT(layer.getSourceReport().waitingUntil > first, generous);
    QCOMPARE(log.warningsHolding("once.tif").size(), 1);
}

void LayerSourceTest::aNameThatNobodyKnowsIsWaitedFor()
{
    GdalRasterLayer layer;
    layer.setDataSource("http://nobody.invalid/image.tif");
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(layer), State::Waiting, generous);
    QCOMPARE(layer.getSourceReport().host, QString("nobody.invalid"));
}

void LayerSourceTest::filesOfThisMachineTellNothing()
{
    GdalRasterLayer layer;
    QCOMPARE(stateOf(layer), State::Local);
    layer.setProgressive(false);
    QVERIFY(layer.setDataSource(folder.filePath("image.tif")));
    QVERIFY(layer.isValid());
    QCOMPARE(stateOf(layer), State::Local);
    QCOMPARE(layer.getSourceReport().host, QString());
    layer.setDataSource(folder.filePath("missing.tif"));
    QCOMPARE(stateOf(layer), State::Local);

    OgrVectorLayer vectors;
    vectors.setDataSource(folder.filePath("missing.gpkg"));
    QCOMPARE(stateOf(vectors), State::Local);
}

void LayerSourceTest::tilesThatWereNotAskedForTellSo()
{
    const SourceServer server;
    WebTileLayer layer;
    QVERIFY(layer.setDataSource(server.url("/{z}/{x}/{y}.png")));
    QCOMPARE(stateOf(layer), State::Unasked);
    QCOMPARE(layer.getSourceReport().host, QString("127.0.0.1:%1").arg(server.port()));
    layer.setMaxZoom(2);
    complete(layer, {100, 100, 0, 0});
    QCOMPARE(stateOf(layer), State::Reachable);
}

namespace {

const PixelView corner{100, 100, 0, 0};

QRgb shown(WebTileLayer& layer)
{
    return painted(layer, corner).pixel(50, 50);
}

/// Tiles that live for ten seconds.
HttpReply shortLived(QRgb colour, const char* more = "")
{
    return HttpReply::data(pngOf(colour), "image/png")
        .header("Cache-Control", QByteArray("max-age=10") + more);
}

/// A layer of the server's tiles that has filled the cache, gone, and come back when they were old.
std::unique_ptr<WebTileLayer> layerOfOldTiles(const QString& source)
{
    {
        WebTileLayer before;
        before.setMaxZoom(2);
        before.setDataSource(source);
        complete(before, corner);
    }
    WebClock::standAt(start + 20000);
    auto layer = std::make_unique<WebTileLayer>();
    layer->setMaxZoom(2);
    layer->setDataSource(source);
    return layer;
}

} // namespace

void LayerSourceTest::oldTilesStandInUntilNewOnesCome()
{
    WebClock::standAt(start);
    const QTemporaryDir cache;
    TileCache::instance().setFolder(cache.path(), 64 << 20);
    SourceServer server;
    const QRgb old = qRgb(200, 10, 10);
    const QRgb fresh = qRgb(10, 10, 200);
    server.onOther([=](const HttpRequest&) { return shortLived(old); });
    const auto layer = layerOfOldTiles(server.url("/{z}/{x}/{y}.png"));
    server.onOther([](const HttpRequest&) { return HttpReply::withStatus(503); });
    corner.set(*layer);
    QTRY_COMPARE_WITH_TIMEOUT(shown(*layer), old, generous);
    QCOMPARE(stateOf(*layer), State::Stale);
    QCOMPARE(layer->getSourceReport().reason, QString("the server answers with status 503"));

    server.onOther([=](const HttpRequest&) { return shortLived(fresh); });
    qint64 now = start + 20000;
    bool hadHoles = false;
    const auto showsNew = [&] {
        WebClock::standAt(now += 1000);
        const QRgb pixel = shown(*layer);
        hadHoles = hadHoles || (pixel != old && pixel != fresh);
        return pixel == fresh;
    };
    QTRY_VERIFY_WITH_TIMEOUT(showsNew(), generous);
    QVERIFY(!hadHoles);
    QCOMPARE(stateOf(*layer), State::Reachable);
}

void LayerSourceTest::oldTilesStandInForAServerThatIsLeftAlone()
{
    WebClock::standAt(start);
    const QTemporaryDir cache;
    TileCache::instance().setFolder(cache.path(), 64 << 20);
    SourceServer server;
    const QRgb old = qRgb(200, 10, 10);
    server.onOther([=](const HttpRequest&) { return shortLived(old); });
    const auto layer = layerOfOldTiles(server.url("/{z}/{x}/{y}.png"));
    server.onOther(
        [](const HttpRequest&) { return HttpReply::withStatus(503).header("Retry-After", "100"); });
    corner.set(*layer);
    QTRY_COMPARE_WITH_TIMEOUT(shown(*layer), old, generous);
    QCOMPARE(stateOf(*layer), State::Stale);
    QCOMPARE(layer->getSourceReport().waitingUntil, start + 120000);
    const int asked = server.requestCount();

    WebTileLayer other; // it shares nothing but the cache
    other.setMaxZoom(2);
    other.setDataSource(server.url("/{z}/{x}/{y}.png"));
    corner.set(other);
    QTRY_COMPARE_WITH_TIMEOUT(shown(other), old, generous);
    QVERIFY(server.requestCount() > asked);
}

void LayerSourceTest::oldTilesThatMustBeCheckedDoNotStandIn()
{
    WebClock::standAt(start);
    const QTemporaryDir cache;
    TileCache::instance().setFolder(cache.path(), 64 << 20);
    SourceServer server;
    server.onOther(
        [](const HttpRequest&) { return shortLived(qRgb(9, 9, 9), ", must-revalidate"); });
    const auto layer = layerOfOldTiles(server.url("/{z}/{x}/{y}.png"));
    server.onOther([](const HttpRequest&) { return HttpReply::withStatus(503); });
    corner.set(*layer);
    QTRY_VERIFY_WITH_TIMEOUT(layer->getSourceReport().isTrouble(), generous);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(generous));
    QCOMPARE(stateOf(*layer), State::Failed);
    QCOMPARE(shown(*layer), qRgba(0, 0, 0, 0));
}

void LayerSourceTest::aRefusalIsStrongerThanAnOldTile()
{
    WebClock::standAt(start);
    const QTemporaryDir cache;
    TileCache::instance().setFolder(cache.path(), 64 << 20);
    SourceServer server;
    server.onOther([](const HttpRequest&) { return shortLived(qRgb(9, 9, 9)); });
    const auto layer = layerOfOldTiles(server.url("/{z}/{x}/{y}.png"));
    server.onOther([](const HttpRequest&) { return HttpReply::withStatus(403); });
    corner.set(*layer);
    QTRY_VERIFY_WITH_TIMEOUT(layer->getSourceReport().isTrouble(), generous);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(generous));
    QCOMPARE(shown(*layer), qRgba(0, 0, 0, 0));
}

void LayerSourceTest::pausesGrowToTwoMinutes()
{
    qint64 now = start;
    WebClock::standAt(now);
    int attempts = 0;
    OpeningRetry retry([&attempts] { ++attempts; });
    QCOMPARE(retry.getDue(), qint64(0));
    QVERIFY(!retry.hasFailedBefore());
    for (const int seconds : {2, 4, 8, 16, 32, 64, 120, 120}) {
        retry.failed();
        QVERIFY(retry.hasFailedBefore());
        QCOMPARE(retry.getDue(), now + seconds * 1000);
        const int before = attempts;
        WebClock::standAt(now += seconds * 1000);
        QTRY_COMPARE_WITH_TIMEOUT(attempts, before + 1, generous);
        QCOMPARE(retry.getDue(), qint64(0));
    }
    retry.failed();
    retry.stop();
    QCOMPARE(retry.getDue(), qint64(0));
    retry.reset();
    retry.failed();
    QCOMPARE(retry.getDue(), now + 2000);
}

void LayerSourceTest::answersThatTakeSecondsAreSlow()
{
    SourceHealth health("a server");
    QCOMPARE(reportOpen("http://a/b", health.report(), false).state, State::Unasked);
    health.succeeded(2000);
    QCOMPARE(reportOpen("http://a/b", health.report(), false).state, State::Reachable);
    health.succeeded(6000);
    const SourceReport report = reportOpen("http://a/b", health.report(), false);
    QCOMPARE(report.state, State::Slow);
    QCOMPARE(report.answerTime, qint64(3000));
    QVERIFY(!report.isTrouble());
}

void LayerSourceTest::whatIsTroubleIsTold_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("isTrouble");
    QTest::newRow("a file") << State::Local << false;
    QTest::newRow("not asked yet") << State::Unasked << false;
    QTest::newRow("opening") << State::Opening << false;
    QTest::newRow("reachable") << State::Reachable << false;
    QTest::newRow("slow") << State::Slow << false;
    QTest::newRow("waiting") << State::Waiting << true;
    QTest::newRow("stale") << State::Stale << true;
    QTest::newRow("failed") << State::Failed << true;
}

void LayerSourceTest::whatIsTroubleIsTold()
{
    QFETCH(State, state);
    SourceReport report;
    report.state = state;
    QTEST(report.isTrouble(), "isTrouble");
}

void LayerSourceTest::statusesThatMayPass_data()
{
    QTest::addColumn<bool>("passes");
    for (const int status : {0, 408, 425, 429, 500, 502, 503, 504}) {
        QTest::newRow(QByteArray::number(status)) << true;
    }
    for (const int status : {200, 204, 304, 400, 401, 403, 404, 409, 410}) {
        QTest::newRow(QByteArray::number(status)) << false;
    }
}

void LayerSourceTest::statusesThatMayPass()
{
    QTEST(isPassing(QByteArray(QTest::currentDataTag()).toInt()), "passes");
}

void LayerSourceTest::whatGdalSaysMayPass_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::newRow("nobody listens") << "CURL error: Failed to connect to 127.0.0.1 port 9" << true;
    QTest::newRow("nobody knows the name") << "CURL error: Could not resolve host: a" << true;
    QTest::newRow("the server is busy") << "HTTP response code: 503" << true;
    QTest::newRow("there is no such file") << "HTTP response code: 404" << false;
    QTest::newRow("it is refused") << "HTTP error code : 403" << false;
    QTest::newRow("it is no image") << "`a' not recognized as a supported file format." << false;
    QTest::newRow("nothing was said") << "" << false;
}

void LayerSourceTest::whatGdalSaysMayPass()
{
    QFETCH(QString, text);
    QTEST(mayPass(text), "passes");
}

void LayerSourceTest::hostsAreFoundInNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::newRow("a URL") << "http://example.org/a.tif"
                           << "example.org";
    QTest::newRow("with a port") << "https://example.org:8443/a.tif"
                                 << "example.org:8443";
    QTest::newRow("with a user") << "http://ann:secret@example.org/a.tif"
                                 << "example.org";
    QTest::newRow("streamed") << "zwtps://example.org/a"
                              << "example.org";
    QTest::newRow("with credentials") << "http://example.org/a|ann|secret"
                                      << "example.org";
    QTest::newRow("behind a file system") << "/vsicurl/http://example.org/a.tif"
                                          << "example.org";
    QTest::newRow("in an archive") << "/vsizip/vsicurl/http://example.org/a.zip"
                                   << "example.org";
    QTest::newRow("as an option") << "/vsicurl?max_retry=3&url=http%3A%2F%2Fexample.org%2Fa.tif"
                                  << "example.org";
    QTest::newRow("a place for a host") << "http://example.org/{z}/{x}/{y}.png"
                                        << "example.org";
    QTest::newRow("an object store") << "s3://bucket/a.tif"
                                     << "bucket";
    QTest::newRow("one by GDAL's name") << "/vsigs/bucket/a.tif"
                                        << "bucket";
    QTest::newRow("a file") << "/home/ann/a.tif"
                            << "";
    QTest::newRow("nothing") << ""
                             << "";
}

void LayerSourceTest::hostsAreFoundInNames()
{
    QFETCH(QString, name);
    QTEST(hostOf(name), "host");
}

QTEST_MAIN(LayerSourceTest)

#include "LayerSourceTest.moc"
