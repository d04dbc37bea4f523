#include <tests/browser/BrowserPrivates.h>
#include <tests/browser/BrowserStage.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace Corvane;
using namespace Corvane::Tests;
using Gui::ProtocolRaxion;
using Gui::ProtocolZWTP;
using Gui::ZWTPBrowser;

namespace {

/// A browser that is connected to a server with a folder and images, and asks for no previews.
class ImageStage : public BrowserStage
{
public:
    explicit ImageStage(Gui::BrowserProtocol protocol = ProtocolZWTP) : BrowserStage(protocol)
    {
        isConnected = connectToServer(discovery(
            "13.0.0.0", "<folder title=\"Coast\">" + dataset("/coast/north.jp2") + "</folder>" +
                            dataset("/a b/ä#1?2%20.zwt") + dataset("/last.jp2")));
        isConnected = isConnected && comesTrue([this] { return server.requestCount() == 2; }) &&
                      comesIdle() && text("serviceNameCombo") == "default";
        find<QGroupBox>("previewGroupBox").setChecked(false);
        tree().expandAll();
        type("serverNameCombo", "images.example");
    }
    /// The stored list of the mode after the dialog has gone.
    QStringList recorded(const char* key)
    {
        closeBrowser();
        return settings().value(QString("ZWTPChooser/") + key).toStringList();
    }
    bool isConnected = false;
};

} // namespace

class ZWTPBrowserUrlsTest : public QObject
{
    Q_OBJECT
private slots:
    void aClickShowsTheUrl_data();
    void aClickShowsTheUrl();
    void aClickOnAFolderOrTheRootKeepsTheUrl_data();
    void aClickOnAFolderOrTheRootKeepsTheUrl();
    void aDoubleClickTellsTheUrlAndCloses_data();
    void aDoubleClickTellsTheUrlAndCloses();
    void aDoubleClickIsToldBeforeTheDialogCloses();
    void withoutACloseButtonADoubleClickIsNotRecorded();
    void aDoubleClickOnAFolderOrTheRootChangesNothing_data();
    void aDoubleClickOnAFolderOrTheRootChangesNothing();
    void aDoubleClickOnAnImageThatDoesNotStreamWarns();
    void addTellsTheTextAsItStands();
    void addKeepsTheDialogOpenForMore();
    void theResultIsBuiltOfTheText_data();
    void theResultIsBuiltOfTheText();
    void aNamedServiceLeavesNothingOfTheResult();
    void credentialsNeedBothFields_data();
    void credentialsNeedBothFields();
    void theLastTwoFieldsAreStripped_data();
    void theLastTwoFieldsAreStripped();
    void theHistoryNeverHoldsCredentials_data();
    void theHistoryNeverHoldsCredentials();
    void theHistoryDoesNotHoldCredentialsOfTheFields_data();
    void theHistoryDoesNotHoldCredentialsOfTheFields();
    void credentialsInAHostNameAreNotRemembered();
    void aRepeatedUrlMovesToTheFront();
    void aNewUrlShowsInTheNextDialog();
    void anotherModeRecordsNothing();
};

void ZWTPBrowserUrlsTest::aClickShowsTheUrl_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("url");
    const int zwtp = ProtocolZWTP;
    const int raxion = ProtocolRaxion;
    const QString host = "images.example";
    QTest::newRow("streaming") << zwtp << false << host << "default"
                               << "north.jp2"
                               << "zwtp://images.example/coast/north.jp2";
    QTest::newRow("secure streaming") << zwtp << true << host << "default"
                                      << "north.jp2"
                                      << "zwtps://images.example/coast/north.jp2";
    QTest::newRow("http") << raxion << false << host << "default"
                          << "north.jp2"
                          << "http://images.example/coast/north.jp2";
    QTest::newRow("https") << raxion << true << host << "default"
                           << "north.jp2"
                           << "https://images.example/coast/north.jp2";
    QTest::newRow("a port and a path that was typed")
        << zwtp << false << "http://images.example:8080/old/path"
        << "default"
        << "last.jp2"
        << "zwtp://images.example:8080/last.jp2";
    QTest::newRow("characters that a URL spells") << zwtp << false << host << "default"
                                                  << "ä#1?2%20.zwt"
                                                  << "zwtp://images.example/a b/ä%231%3F2%2520.zwt";
    QTest::newRow("default in capitals is no service") << zwtp << false << host << "DEFAULT"
                                                       << "last.jp2"
                                                       << "zwtp://images.example/last.jp2";
    QTest::newRow("a service keeps its case") << zwtp << false << host << "Aerial"
                                              << "last.jp2"
                                              << "zwtp://images.example/Aerial/last.jp2";
    QTest::newRow("an empty service gives two slashes") << zwtp << false << host << ""
                                                        << "last.jp2"
                                                        << "zwtp://images.example//last.jp2";
    QTest::newRow("a service before characters that a URL spells")
        << zwtp << false << host << "svc"
        << "ä#1?2%20.zwt"
        << "zwtp://images.example/svc/a b/ä%231%3F2%2520.zwt";
}

void ZWTPBrowserUrlsTest::aClickShowsTheUrl()
{
    QFETCH(int, protocol);
    QFETCH(bool, secure);
    QFETCH(QString, host);
    QFETCH(QString, service);
    QFETCH(QString, item);
    QFETCH(QString, url);
    ImageStage stage(static_cast<Gui::BrowserProtocol>(protocol));
    QVERIFY(stage.isConnected);
    stage.find<QCheckBox>("useSSLCheckBox").setChecked(secure);
    stage.type("serverNameCombo", host);
    stage.type("serviceNameCombo", service);

    stage.clickItem(item);

    QCOMPARE(stage.text("zwtpCombo"), url);
    QCOMPARE(stage.selected, QStringList());
    QVERIFY(stage.dialog().isVisible());
    QCOMPARE(stage.recorded(protocol == ProtocolZWTP ? "ZwtpUrls" : "RaxionUrls"), QStringList());
}

void ZWTPBrowserUrlsTest::aClickOnAFolderOrTheRootKeepsTheUrl_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("a folder") << "Coast";
    QTest::newRow("the root") << "127.0.0.1 [default]";
}

void ZWTPBrowserUrlsTest::aClickOnAFolderOrTheRootKeepsTheUrl()
{
    QFETCH(QString, item);
    ImageStage stage;
    stage.type("zwtpCombo", "as typed");
    stage.find<QLabel>("imageLabel").setText("a picture");
    stage.clickItem(item);
    QCOMPARE(stage.text("zwtpCombo"), QString("as typed"));
    QCOMPARE(stage.text("imageLabel"), QString("No preview"));
    QCOMPARE(stage.server.requestCount(), 2);
}

void ZWTPBrowserUrlsTest::aDoubleClickTellsTheUrlAndCloses_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("url");
    const int zwtp = ProtocolZWTP;
    const int raxion = ProtocolRaxion;
    QTest::newRow("streaming") << zwtp << false << "default"
                               << "zwtp://images.example/last.jp2";
    QTest::newRow("secure") << zwtp << true << "default"
                            << "zwtps://images.example/last.jp2";
    QTest::newRow("http") << raxion << false << "Default"
                          << "http://images.example/last.jp2";
    QTest::newRow("https") << raxion << true << "default"
                           << "https://images.example/last.jp2";
    QTest::newRow("a service") << zwtp << false << "Aerial"
                               << "zwtp://images.example/Aerial/last.jp2";
    QTest::newRow("an empty service adds nothing") << zwtp << false << ""
                                                   << "zwtp://images.example/last.jp2";
}

void ZWTPBrowserUrlsTest::aDoubleClickTellsTheUrlAndCloses()
{
    QFETCH(int, protocol);
    QFETCH(bool, secure);
    QFETCH(QString, service);
    QFETCH(QString, url);
    ImageStage stage(static_cast<Gui::BrowserProtocol>(protocol));
    stage.find<QCheckBox>("useSSLCheckBox").setChecked(secure);
    stage.type("serviceNameCombo", service);
    stage.type("userEdit", "anna");
    stage.type("passwordEdit", "secret");
    const QSignalSpy accepted(&stage.dialog(), SIGNAL(accepted()));

    stage.doubleClickItem("last.jp2");

    QCOMPARE(stage.selected, QStringList({url}));
    QCOMPARE(accepted.size(), 1);
    QVERIFY(!stage.dialog().isVisible());
    QCOMPARE(stage.recorded(protocol == ProtocolZWTP ? "ZwtpUrls" : "RaxionUrls"),
             QStringList({url}));
}

void ZWTPBrowserUrlsTest::aDoubleClickIsToldBeforeTheDialogCloses()
{
    ImageStage stage;
    QStringList order;
    QObject::connect(&stage.dialog(), &ZWTPBrowser::urlSelected,
                     [&order](const QString& url) { order << "told " + url; });
    QObject::connect(&stage.dialog(), &QDialog::accepted, [&order] { order << "accepted"; });
    stage.doubleClickItem("last.jp2");
    QCOMPARE(order, QStringList({"told zwtp://images.example/last.jp2", "accepted"}));
}

void ZWTPBrowserUrlsTest::withoutACloseButtonADoubleClickIsNotRecorded()
{
    ImageStage stage;
    stage.find<QDialogButtonBox>("buttonBox").setStandardButtons(QDialogButtonBox::Ok);
    stage.doubleClickItem("last.jp2");
    QCOMPARE(stage.selected, QStringList({"zwtp://images.example/last.jp2"}));
    QCOMPARE(stage.recorded("ZwtpUrls"), QStringList());
}

void ZWTPBrowserUrlsTest::aDoubleClickOnAFolderOrTheRootChangesNothing_data()
{
    aClickOnAFolderOrTheRootKeepsTheUrl_data();
}

void ZWTPBrowserUrlsTest::aDoubleClickOnAFolderOrTheRootChangesNothing()
{
    QFETCH(QString, item);
    ImageStage stage;
    stage.type("zwtpCombo", "zwtp://images.example/last.jp2");
    stage.doubleClickItem(item);
    QVERIFY(stage.dialog().isVisible());
    QCOMPARE(stage.text("zwtpCombo"), QString("zwtp://images.example/last.jp2"));
    QCOMPARE(stage.selected, QStringList());
    QCOMPARE(stage.answers.shown, QStringList());
    QCOMPARE(stage.recorded("ZwtpUrls"), QStringList());
}

// The click before it has put the URL into the combo, which is what is checked.
void ZWTPBrowserUrlsTest::aDoubleClickOnAnImageThatDoesNotStreamWarns()
{
    BrowserStage stage;
    QVERIFY(stage.connectToServer(discovery("12.0.0.0", dataset("/image.tif"))));
    stage.find<QGroupBox>("previewGroupBox").setChecked(false);
    stage.answers.expectMessage();
    stage.doubleClickItem("image.tif");
    QCOMPARE(stage.answers.shown,
             QStringList({"warning TAVRO ORIVEX Browser Error: Invalid ZWTP Url. [OK] on "
                          "ZWTPBrowserClass"}));
    QVERIFY(stage.dialog().isVisible());
    QCOMPARE(stage.selected, QStringList({"zwtp://" + stage.address() + "/image.tif"}));
}

void ZWTPBrowserUrlsTest::addTellsTheTextAsItStands()
{
    BrowserStage stage;
    stage.type("zwtpCombo", "ZWTP://Host/a b.JP2?x");
    stage.click("addButton");
    QCOMPARE(stage.selected, QStringList({"ZWTP://Host/a b.JP2?x"}));
    QVERIFY(stage.dialog().isVisible());
    QCOMPARE(stage.answers.shown, QStringList());
}

void ZWTPBrowserUrlsTest::addKeepsTheDialogOpenForMore()
{
    ImageStage stage;
    stage.clickItem("last.jp2");
    stage.click("addButton");
    stage.clickItem("north.jp2");
    stage.click("addButton");
    const QStringList urls = {"zwtp://images.example/last.jp2",
                              "zwtp://images.example/coast/north.jp2"};
    QCOMPARE(stage.selected, urls);
    QVERIFY(stage.dialog().isVisible());
    QCOMPARE(stage.recorded("ZwtpUrls"), QStringList({urls[1], urls[0]}));
}

void ZWTPBrowserUrlsTest::theResultIsBuiltOfTheText_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("result");
    const int zwtp = ProtocolZWTP;
    QTest::newRow("streaming") << zwtp << false << "zwtp://host/Image.jp2"
                               << ""
                               << "zwtp://host/Image.jp2";
    QTest::newRow("secure") << zwtp << true << "zwtp://host/Image.jp2"
                            << ""
                            << "zwtps://host/Image.jp2";
    QTest::newRow("http comes back in a streaming scheme")
        << int(ProtocolRaxion) << false << "http://host/image"
        << ""
        << "zwtp://host/image";
    QTest::newRow("https, too") << int(ProtocolRaxion) << true << "https://host/image"
                                << ""
                                << "zwtps://host/image";
    QTest::newRow("default is no service") << zwtp << false << "zwtp://host/i.jp2"
                                           << "default"
                                           << "zwtp://host/i.jp2";
    QTest::newRow("in whatever case") << zwtp << false << "zwtp://host/i.jp2"
                                      << "DEFAULT"
                                      << "zwtp://host/i.jp2";
    QTest::newRow("a typed host") << zwtp << false << "host/i.jp2"
                                  << ""
                                  << "zwtp://host/i.jp2";
    QTest::newRow("a path keeps its case, a host does not") << zwtp << false << "ZWTP://HOST/I.JP2"
                                                            << ""
                                                            << "zwtp://host/I.JP2";
}

void ZWTPBrowserUrlsTest::theResultIsBuiltOfTheText()
{
    QFETCH(int, protocol);
    QFETCH(bool, secure);
    QFETCH(QString, text);
    QFETCH(QString, service);
    QFETCH(QString, result);
    BrowserStage stage(static_cast<Gui::BrowserProtocol>(protocol));
    stage.find<QCheckBox>("useSSLCheckBox").setChecked(secure);
    stage.type("zwtpCombo", text);
    stage.type("serviceNameCombo", service);
    QCOMPARE(stage.dialog().getUrl(), result);
}

void ZWTPBrowserUrlsTest::aNamedServiceLeavesNothingOfTheResult()
{
    BrowserStage stage;
    stage.type("zwtpCombo", "zwtp://host/aerial/i.jp2");
    stage.type("serviceNameCombo", "aerial");
    QCOMPARE(stage.dialog().getUrl(), QString());
    stage.type("userEdit", "anna");
    stage.type("passwordEdit", "secret");
    QCOMPARE(stage.dialog().getUrl(), QString("|anna|secret"));
    stage.closeBrowser();
    QCOMPARE(settings().value("ZWTPChooser/ZwtpUrls").toStringList(), QStringList({""}));
}

void ZWTPBrowserUrlsTest::credentialsNeedBothFields_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("both") << "anna"
                          << "secret"
                          << "|anna|secret";
    QTest::newRow("as they are typed") << "a|b"
                                       << "s e#c%r?t"
                                       << "|a|b|s e#c%r?t";
    QTest::newRow("no password") << "anna"
                                 << ""
                                 << "";
    QTest::newRow("no user") << ""
                             << "secret"
                             << "";
}

void ZWTPBrowserUrlsTest::credentialsNeedBothFields()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, suffix);
    BrowserStage stage;
    stage.type("zwtpCombo", "zwtp://host/i.jp2");
    stage.type("userEdit", user);
    stage.type("passwordEdit", password);
    QCOMPARE(stage.dialog().getUrl(), "zwtp://host/i.jp2" + suffix);
}

void ZWTPBrowserUrlsTest::theLastTwoFieldsAreStripped_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("bare");
    QTest::newRow("no field") << "zwtp://host/i.jp2"
                              << "zwtp://host/i.jp2";
    QTest::newRow("user and password") << "zwtp://host/i.jp2|anna|secret"
                                       << "zwtp://host/i.jp2";
    QTest::newRow("one bar loses what follows") << "zwtp://host/i.jp2|anna"
                                                << "zwtp://host/i.jp2";
    QTest::newRow("a password with a bar leaves a part behind") << "zwtp://host/i.jp2|anna|sec|ret"
                                                                << "zwtp://host/i.jp2|anna";
    QTest::newRow("bars alone") << "||"
                                << "";
    QTest::newRow("nothing") << ""
                             << "";
    QTest::newRow("encoded bars are none") << "zwtp://host/i%7Ca%7Cb"
                                           << "zwtp://host/i%7Ca%7Cb";
}

void ZWTPBrowserUrlsTest::theLastTwoFieldsAreStripped()
{
    QFETCH(QString, url);
    QFETCH(QString, bare);
    ZWTPBrowser dialog(nullptr, ProtocolZWTP);
    QCOMPARE(stripped(dialog, url), bare);
}

void ZWTPBrowserUrlsTest::theHistoryNeverHoldsCredentials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entry");
    const QString bare = "zwtp://host/i.jp2";
    QTest::newRow("user and password") << bare + "|anna|secret" << bare;
    QTest::newRow("a password with bars") << bare + "|anna|s|e|c" << bare;
    QTest::newRow("bars as QUrl spells them") << bare + "%7Canna%7Csecret" << bare;
    QTest::newRow("in small letters") << bare + "%7canna%7csecret" << bare;
    QTest::newRow("a percent sign in the password") << bare + "%7Canna%7C5%" << bare;
    QTest::newRow("a hash in the password") << bare + "|anna|#1" << bare;
    QTest::newRow("user and password before the host") << "zwtp://anna:secret@host/i.jp2" << bare;
    QTest::newRow("without a URL") << "|anna|secret"
                                   << "";
}

void ZWTPBrowserUrlsTest::theHistoryNeverHoldsCredentials()
{
    QFETCH(QString, text);
    QFETCH(QString, entry);
    BrowserStage stage;
    stage.type("zwtpCombo", text);
    stage.click("addButton");
    stage.closeBrowser();
    QCOMPARE(settings().value("ZWTPChooser/ZwtpUrls").toStringList(), QStringList({entry}));
}

void ZWTPBrowserUrlsTest::theHistoryDoesNotHoldCredentialsOfTheFields_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "anna"
                           << "secret";
    QTest::newRow("bars") << "an|na"
                          << "s|e|cret";
    QTest::newRow("percent signs") << "an%na"
                                   << "50%secret%7C";
    QTest::newRow("marks of a URL") << "anna@x"
                                    << "se?cret#/:1";
    QTest::newRow("blanks and other scripts") << "änna"
                                              << "s e c ret 密";
}

void ZWTPBrowserUrlsTest::theHistoryDoesNotHoldCredentialsOfTheFields()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    BrowserStage stage;
    stage.type("zwtpCombo", "zwtp://host/i.jp2");
    stage.type("userEdit", user);
    stage.type("passwordEdit", password);
    QCOMPARE(stage.dialog().getUrl(), "zwtp://host/i.jp2|" + user + "|" + password);
    stage.closeBrowser();
    QCOMPARE(settings().value("ZWTPChooser/ZwtpUrls").toStringList(),
             QStringList({"zwtp://host/i.jp2"}));
}

void ZWTPBrowserUrlsTest::credentialsInAHostNameAreNotRemembered()
{
    ImageStage stage;
    stage.type("serverNameCombo", "http://anna:secret@" + stage.address());
    stage.click("connectButton");
    QVERIFY(stage.comesIdle());
    stage.clickItem("last.jp2");
    stage.click("addButton");
    stage.closeBrowser();
    QCOMPARE(settings().value("ZWTPChooser/Servers").toStringList(),
             QStringList({stage.address()}));
    QCOMPARE(settings().value("ZWTPChooser/ZwtpUrls").toStringList(),
             QStringList({"zwtp://" + stage.address() + "/last.jp2"}));
    QCOMPARE(stage.log.filter("secret"), QStringList());
}

void ZWTPBrowserUrlsTest::aRepeatedUrlMovesToTheFront()
{
    BrowserStage stage(ProtocolRaxion);
    for (const char* url : {"http://a/", "http://b/", "http://a/"}) {
        stage.type("zwtpCombo", url);
        stage.click("addButton");
    }
    stage.closeBrowser();
    QCOMPARE(settings().value("ZWTPChooser/RaxionUrls").toStringList(),
             QStringList({"http://a/", "http://b/"}));
    QCOMPARE(settings().value("ZWTPChooser/ZwtpUrls").toStringList(), QStringList());
}

void ZWTPBrowserUrlsTest::aNewUrlShowsInTheNextDialog()
{
    BrowserStage stage;
    stage.type("zwtpCombo", "zwtp://host/i.jp2");
    stage.click("addButton");
    QCOMPARE(stage.entries("zwtpCombo"), QStringList());
    stage.openBrowser(ProtocolZWTP);
    QCOMPARE(stage.entries("zwtpCombo"), QStringList({"zwtp://host/i.jp2"}));
}

void ZWTPBrowserUrlsTest::anotherModeRecordsNothing()
{
    BrowserStage stage(otherProtocol());
    stage.type("zwtpCombo", "http://host/i");
    stage.click("addButton");
    QCOMPARE(stage.selected, QStringList({"http://host/i"}));
    stage.closeBrowser();
    QCOMPARE(settings().value("ZWTPChooser/ZwtpUrls").toStringList(), QStringList());
    QCOMPARE(settings().value("ZWTPChooser/RaxionUrls").toStringList(), QStringList());
}

BROWSER_TEST_MAIN(ZWTPBrowserUrlsTest)

#include "ZWTPBrowserUrlsTest.moc"
