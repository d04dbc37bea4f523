#include <viewer/log/LogBook.h>

#include <corvane/core/Application.h>

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace Corvane::Viewer;

namespace {

/// A further sink that counts.
class Counter final : public LogMessageHandler
{
public:
    void logMessage(const QString& message, LogLevel, const QDateTime&) override
    {
        ++count;
        last = message;
    }
    void setLogLevel(LogLevel newLevel) override { level = newLevel; }
    LogLevel getLogLevel() override { return level; }

    std::atomic<LogLevel> level = Warning;
    int count = 0;
    QString last;
};

QStringList textsOf(const QVector<LogLine>& lines)
{
    QStringList texts;
    for (const LogLine& line : lines) {
        texts << line.text;
    }
    return texts;
}

} // namespace

class LogBookTest : public QObject
{
    Q_OBJECT
private slots:
    void linesAreKeptInTheirOrder();
    void onlyTheLastTenThousandAreKept();
    void theNextSinkGetsWhatIsSeriousEnoughForIt();
    void theLevelIsThatOfTheMoreCurious();
    void manyLinesRingOnce();
    void manyThreadsLogAtOnce();
    void passwordsAreLeftOut_data();
    void passwordsAreLeftOut();
    void theNextSinkGetsNoPasswordEither();
    void theFirstBookIsTheProgramsOwn();

private:
    const QDateTime noon{QDate(2024, 5, 6), QTime(12, 0)};
};

void LogBookTest::linesAreKeptInTheirOrder()
{
    LogBook book(nullptr);
    book.logMessage("one", Information, noon);
    book.logMessage("two", Error, noon);
    book.logMessage("not kept", Debug, noon);
    qint64 first = -1;
    const QVector<LogLine> lines = book.linesFrom(0, &first);
    QCOMPARE(first, qint64(0));
    QCOMPARE(textsOf(lines), QStringList({"one", "two"}));
    QCOMPARE(lines[1].level, Error);
    QCOMPARE(lines[1].time, noon);
    QCOMPARE(textsOf(book.linesFrom(1, &first)), QStringList("two"));
    QCOMPARE(first, qint64(1));
    QVERIFY(book.linesFrom(2, &first).isEmpty());
    QVERIFY(book.linesFrom(99, &first).isEmpty());
    QCOMPARE(first, qint64(2));
}

void LogBookTest::onlyTheLastTenThousandAreKept()
{
    LogBook book(nullptr);
    for (int i = 0; i < LogBook::mostLines + 5; ++i) {
        book.logMessage(QString::number(i), Warning, noon);
    }
    qint64 first = -1;
    const QVector<LogLine> lines = book.linesFrom(2, &first);
    QCOMPARE(first, qint64(5));
    QCOMPARE(lines.size(), 10000);
    QCOMPARE(lines.first().text, QString("5"));
    QCOMPARE(lines.last().text, QString("10004"));
}

void LogBookTest::theNextSinkGetsWhatIsSeriousEnoughForIt()
{
    Counter console;
    LogBook book(&console);
    book.logMessage("for the panel", Information, noon);
    QCOMPARE(console.count, 0);
    book.logMessage("for both", Warning, noon);
    QCOMPARE(console.count, 1);
    QCOMPARE(console.last, QString("for both"));
    qint64 first = 0;
    QCOMPARE(book.linesFrom(0, &first).size(), 2);
}

void LogBookTest::theLevelIsThatOfTheMoreCurious()
{
    Counter console;
    LogBook book(&console);
    QCOMPARE(book.getLogLevel(), Information);
    console.level = Debug;
    QCOMPARE(book.getLogLevel(), Debug);
    console.level = Error;
    book.setLogLevel(Warning);
    QCOMPARE(book.getLogLevel(), Warning);
    QCOMPARE(LogBook(nullptr).getLogLevel(), Information);
}

void LogBookTest::manyLinesRingOnce()
{
    LogBook book(nullptr);
    QSignalSpy came(&book, &LogBook::linesCame);
    for (int i = 0; i < 100; ++i) {
        book.logMessage("line", Warning, noon);
    }
    QCOMPARE(came.count(), 0); // whoever logs waits for nobody
    QTRY_COMPARE(came.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(came.count(), 1);
    book.logMessage("line", Warning, noon);
    QTRY_COMPARE(came.count(), 2);
}

void LogBookTest::manyThreadsLogAtOnce()
{
    LogBook book(nullptr);
    constexpr int threads = 8;
    constexpr int each = 500;
    std::vector<std::thread> all;
    for (int t = 0; t < threads; ++t) {
        all.emplace_back([&book, t, this] {
            for (int i = 0; i < each; ++i) {
                book.logMessage(QString("%1 %2").arg(t).arg(i), Warning, noon);
            }
        });
    }
    qint64 seen = 0;
    while (seen < threads * each) {
        qint64 first = 0;
        seen = first + book.linesFrom(seen, &first).size();
        qint64 again = 0;
        seen = again + book.linesFrom(first, &again).size();
    }
    for (std::thread& one : all) {
        one.join();
    }
    qint64 first = 0;
    QVector<int> next(threads, 0);
    for (const LogLine& line : book.linesFrom(0, &first)) {
        const int thread = line.text.section(' ', 0, 0).toInt();
        QCOMPARE(line.text.section(' ', 1).toInt(), next[thread]++);
    }
    QCOMPARE(next, QVector<int>(threads, each));
}

void LogBookTest::passwordsAreLeftOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("before the host") << "cannot open https://anna:s3cret@host/a.tif: 404"
                                     << "cannot open https://anna:***@host/a.tif: 404";
    QTest::newRow("with a slash after it") << "ftp://anna:pw@host:21/x"
                                           << "ftp://anna:***@host:21/x";
    QTest::newRow("behind an address") << "cannot open zwtp://host/image.ecw|anna|s3cret: refused"
                                       << "cannot open zwtp://host/image.ecw|anna|***: refused";
    QTest::newRow("as a parameter") << "GET /a?user=anna&password=s3cret&x=1"
                                    << "GET /a?user=anna&password=***&x=1";
    QTest::newRow("of a database") << "PG:dbname=maps user=anna PASSWORD='s 3' host=h"
                                   << "PG:dbname=maps user=anna PASSWORD=*** host=h";
    QTest::newRow("as a token") << "http://h/t?access_token=abc.def"
                                << "http://h/t?access_token=***";
    QTest::newRow("as a signature") << "cannot open https://h/a.tif?sv=2&sig=abc%3D&x=1 now"
                                    << "cannot open https://h/a.tif?sv=2&sig=***&x=1 now";
    QTest::newRow("of a cloud") << "https://h/a.tif?X-Amz-Date=1&X-Amz-Signature=5ec4e7"
                                << "https://h/a.tif?X-Amz-Date=1&X-Amz-Signature=***";
    QTest::newRow("as a key") << "https://h/{z}/{x}/{y}.png?key=abc&client_secret=d"
                              << "https://h/{z}/{x}/{y}.png?key=***&client_secret=***";
    QTest::newRow("a key of something else") << "no key=4 in the table"
                                             << "no key=4 in the table";
    QTest::newRow("in a header") << "Authorization: Basic YTpi"
                                 << "Authorization: Basic ***";
    QTest::newRow("none") << "http://host:8080/a|b and user@host"
                          << "http://host:8080/a|b and user@host";
    QTest::newRow("a time") << "12:30:00 file:///tmp/a@2x.png"
                            << "12:30:00 file:///tmp/a@2x.png";
}

void LogBookTest::passwordsAreLeftOut()
{
    QFETCH(const QString, text);
    QFETCH(const QString, kept);
    QCOMPARE(LogBook::withoutSecrets(text), kept);
}

void LogBookTest::theNextSinkGetsNoPasswordEither()
{
    Counter console;
    LogBook book(&console);
    book.logMessage("http://anna:s3cret@host/", Warning, noon);
    QCOMPARE(console.last, QString("http://anna:***@host/"));
    qint64 first = 0;
    QCOMPARE(book.linesFrom(0, &first).first().text, QString("http://anna:***@host/"));
}

void LogBookTest::theFirstBookIsTheProgramsOwn()
{
    QVERIFY(!LogBook::instance());
    {
        LogBook first(nullptr);
        const LogBook second(nullptr);
        QCOMPARE(LogBook::instance(), &first);
    }
    QVERIFY(!LogBook::instance());
}

QTEST_GUILESS_MAIN(LogBookTest)
#include "LogBookTest.moc"
