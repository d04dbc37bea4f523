#include <tests/viewer/opening/OpeningStage.h>

#include <viewer/maps/MapDocument.h>
#include <viewer/maps/MapWindow.h>
#include <viewer/frame/NoticeBar.h>
#include <viewer/opening/OpenAddressDialog.h>
#include <viewer/batch/Startup.h>

#include <corvane/core/Application.h>
#include <corvane/map/Layer.h>
#include <corvane/map/MapView.h>
#include <tests/support/EachInItsProcess.h>
#include <tests/support/FileContent.h>
#include <tests/support/HttpTestServer.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace Corvane;
using namespace Corvane::Viewer;

/// The dialog that asks for an address, and maps that a server gives.
class OpenAddressDialogTest : public OpeningStage
{
    Q_OBJECT
private slots:
    void anAddressIsAskedFor();
    void anAddressWithAKeyIsNotKept();
    void theClipboardsAddressIsProposed();
    void aMapOfAServerIsOpened();
    void aMapThatAServerDoesNotGiveIsTold_data();
    void aMapThatAServerDoesNotGiveIsTold();
    void picturesOfTheDialogs();

private:
    OpenAddressDialog* askForAddress() const;
};

OpenAddressDialog* OpenAddressDialogTest::askForAddress() const
{
    action("actionOpenAddress")->trigger();
    return window->findChild<OpenAddressDialog*>("openAddressDialog");
}

void OpenAddressDialogTest::anAddressIsAskedFor()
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

void OpenAddressDialogTest::anAddressWithAKeyIsNotKept()
{
    OpenAddressDialog* dialog = askForAddress();
    QSignalSpy chosen(dialog, &OpenAddressDialog::chosen);
    dialog->findChild<QComboBox*>("address")->setEditText("http://me:hush@127.0.0.1:9/a.tif");
    dialog->accept();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(Application::instance()->getSettings()->value("Viewer/addresses").toStringList(),
             QStringList());
}

void OpenAddressDialogTest::theClipboardsAddressIsProposed()
{
    QGuiApplication::clipboard()->setText("https://images.example/a.tif");
    const auto edit = askForAddress()->findChild<QComboBox*>("address");
    QCOMPARE(edit->currentText(), QString("https://images.example/a.tif"));
}

void OpenAddressDialogTest::aMapOfAServerIsOpened()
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

void OpenAddressDialogTest::aMapThatAServerDoesNotGiveIsTold_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("none of the name")
        << QByteArray("/none.cmap") << "the server answers with status 404";
    QTest::newRow("no map") << QByteArray("/page.cmap") << "it is not a map";
    QTest::newRow("a broken one") << QByteArray("/cut.cmap") << "line 1: ";
}

void OpenAddressDialogTest::aMapThatAServerDoesNotGiveIsTold()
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

void OpenAddressDialogTest::picturesOfTheDialogs()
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
    Application application(argc, argv, "Corvane Addresses Test");
    OpenAddressDialogTest test;
    return runEachInItsProcess(test, argc, argv); // the window ends the plugins
}
#include "OpenAddressDialogTest.moc"
