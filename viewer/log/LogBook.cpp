#include <viewer/log/LogBook.h>

#include <QRegularExpression>

#include <algorithm>

namespace Corvane::Viewer {
namespace {

LogBook* program = nullptr;

struct Secret
{
    QRegularExpression pattern;
    QString replacement;
};

// Shared by all threads: matching changes nothing.
const QVector<Secret>& secrets()
{
    static const QVector<Secret> all = {
        // scheme://user:password@host
        {QRegularExpression("(\\w+://[^\\s/:@|]*):[^\\s/@]+@"), "\\1:***@"},
        // zwtp://host/image|user|password
        {QRegularExpression("(\\w+://[^\\s|]+\\|[^\\s|]*)\\|\\S+?(?=:?(\\s|['\"]|$))"), "\\1|***"},
        {QRegularExpression(
             "\\b(password|passwd|pwd|token|access_token|api_?key)=('[^']*'|\"[^\"]*\"|[^\\s&;,]+)",
             QRegularExpression::CaseInsensitiveOption),
         "\\1=***"},
        {QRegularExpression("([?&;][\\w.-]*(?:key|secret|signature|sig))=[^&#\\s]+",
                            QRegularExpression::CaseInsensitiveOption),
         "\\1=***"},
        {QRegularExpression("\\b(Authorization: *\\w+) +\\S+",
                            QRegularExpression::CaseInsensitiveOption),
         "\\1 ***"},
    };
    return all;
}

} // namespace

LogBook::LogBook(LogMessageHandler* nextSink) : next(nextSink)
{
    if (!program) {
        program = this;
    }
}

LogBook::~LogBook()
{
    if (program == this) {
        program = nullptr;
    }
}

LogBook* LogBook::instance()
{
    return program;
}

// Any thread.
QString LogBook::withoutSecrets(const QString& text)
{
    QString clean = text;
    for (const Secret& secret : secrets()) {
        clean.replace(secret.pattern, secret.replacement);
    }
    return clean;
}

// Any thread.
void LogBook::logMessage(const QString& message, LogLevel messageLevel, const QDateTime& time)
{
    const LogLine line{time, messageLevel, withoutSecrets(message)};
    if (next && messageLevel >= next->getLogLevel()) {
        next->logMessage(line.text, messageLevel, time);
    }
    if (messageLevel < level) {
        return;
    }
    {
        const std::lock_guard<std::mutex> guard(mutex);
        lines.push_back(line);
        if (lines.size() > std::size_t(mostLines)) {
            lines.pop_front();
            ++given;
        }
    }
    ring();
}

// Any thread.
void LogBook::ring()
{
    if (!rung.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                rung = false; // first: what comes from now on rings again
                emit linesCame();
            },
            Qt::QueuedConnection);
    }
}

// Any thread.
void LogBook::setLogLevel(LogLevel newLevel)
{
    level = newLevel;
}

// Any thread.
LogLevel LogBook::getLogLevel()
{
    return next ? std::min(level.load(), next->getLogLevel()) : level.load();
}

// Any thread.
QVector<LogLine> LogBook::linesFrom(qint64 number, qint64* first) const
{
    QVector<LogLine> wanted;
    const std::lock_guard<std::mutex> guard(mutex);
    const qint64 end = given + qint64(lines.size());
    *first = std::clamp(number, given, end);
    wanted.reserve(int(end - *first));
    std::copy(lines.begin() + (*first - given), lines.end(), std::back_inserter(wanted));
    return wanted;
}

} // namespace Corvane::Viewer
