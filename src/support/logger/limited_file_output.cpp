/*
 * Writes log events to a text file of limited length on a background thread. output() shortens an
 * event and queues it under m_mutex; run() takes the texts out one by one and gives them to
 * write(), which locates the file on first use, appends through FileSource and calls trim() once
 * the row count passes the limit. The destructor lets the worker drain the queue before joining
 * it.
 */
#include "limited_file_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <boost/stacktrace.hpp>
#include <cmath>
#include <sstream>

namespace gs {

namespace {

void printStdout(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

FileSource::FileSource(QString path) : m_path(std::move(path)) {}

FileSource::~FileSource()
{
    closeAppend();
}

void FileSource::closeAppend()
{
    if (m_append) {
        std::fclose(m_append);
        m_append = nullptr;
    }
}

bool FileSource::isExist() const
{
    return QFileInfo::exists(m_path);
}

QStringList FileSource::readLines() const
{
    if (!isExist())
        return {};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        printStdout(QStringLiteral("Error while reading file: %1").arg(file.errorString()));
        return {};
    }
    const QByteArray bytes = file.readAll();
    // Malformed bytes become U+FFFD instead of failing the read.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Pairs go first: replacing a lone "\r" first would turn each "\r\n" into two line breaks and
    // add empty lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // split() leaves an empty part after the final line break: "a\nb\n" gives "a", "b" and "", so
    // two lines remain, and an empty file gives none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The content goes to a temporary file first, so a failed write leaves the old log in place. The
// append handle is closed before the swap, as it would otherwise still refer to the replaced file.
void FileSource::setLines(const QStringList &lines)
{
    closeAppend();
    QByteArray data;
    for (const QString &line : lines) {
        data += line.toUtf8();
        data += '\n';
    }
    const QString tmp = m_path + QStringLiteral(".tmp");
    QFile file(tmp);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size() && file.flush()) {
        file.close();
        // QFile::rename() does not overwrite an existing file, so the old one has to go first.
        QFile::remove(m_path);
        QFile::rename(tmp, m_path);
    } else {
        printStdout(QStringLiteral("Error while writing file: %1").arg(file.errorString()));
        file.remove();
    }
    m_rows = int(lines.size());
}

void FileSource::addLine(const QString &line)
{
    if (!m_append) {
        m_append = std::fopen(QFile::encodeName(m_path).constData(), "ab");
        if (!m_append) {
            printStdout(QStringLiteral("Error while writing file: cannot open %1").arg(m_path));
            return;
        }
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_append);
    std::fputc('\n', m_append);
    std::fflush(m_append);
    ++m_rows;
}

void FileSource::updateRowsCount()
{
    m_rows = int(readLines().size());
}

// m_worker is declared last and so starts last, when the members that run() uses are already
// initialised.
LimitedFileOutput::LimitedFileOutput(std::optional<int> maxLineLength, std::optional<int> maxRows,
                                     std::optional<double> trimFraction, std::optional<QString> path)
    : m_maxLineLength(maxLineLength.value_or(kDefaultMaxLineLength))
    , m_maxRows(maxRows.value_or(kDefaultMaxRows))
    , m_trimFraction(trimFraction.value_or(kDefaultTrimFraction))
    , m_pathOverride(std::move(path))
    , m_worker([this] { run(); })
{
}

LimitedFileOutput::~LimitedFileOutput()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so it can't fall between the worker's check of m_stop and its going
        // to sleep; that would lose the wake-up and hang join().
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

QStringList LimitedFileOutput::readLines()
{
    flush();
    const QString path = m_pathOverride.value_or(defaultPath());
    if (path.isEmpty())
        return {};
    // Reads through a FileSource of its own, because m_source belongs to the worker.
    return FileSource(path).readLines();
}

QString LimitedFileOutput::defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/app_logs.txt");
}

void LimitedFileOutput::output(const OutputEvent &event)
{
    QString text = event.lines.join(QLatin1Char('\n'));
    if (text.size() > m_maxLineLength)
        text.truncate(m_maxLineLength);
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(text));
        // A worker that is writing picks the line up without a wake-up call.
        wake = !m_busy;
    }
    if (wake)
        m_wake.notify_one();
}

void LimitedFileOutput::flush()
{
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: a text being written has already left it, and only m_busy
    // tells of it. Called from the worker's own write, this would wait forever.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void LimitedFileOutput::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // Lines queued before shutdown are still written.
        if (m_queue.empty() && m_stop)
            break;
        QString text = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        // Unlocked during the write so that output() can go on queueing. m_busy is set before, or
        // flush() could take the worker for idle.
        lock.unlock();
        write(text);
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

void LimitedFileOutput::write(const QString &text)
{
    if (!m_located) {
        // Set before the attempt, so the file is located once; after a failure m_source stays null
        // and later lines are dropped.
        m_located = true;
        try {
            const QString path = m_pathOverride.value_or(defaultPath());
            if (path.isEmpty() || QFileInfo(path).isRelative())
                throw std::runtime_error("no documents directory");
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                throw std::runtime_error("cannot create " + QFileInfo(path).absolutePath().toStdString());
            m_source = std::make_unique<FileSource>(path);
            m_source->updateRowsCount();
        } catch (const std::exception &e) {
            std::ostringstream trace;
            trace << boost::stacktrace::stacktrace();
            printStdout(QStringLiteral("Error while wait for file %1 %2")
                            .arg(QString::fromUtf8(e.what()), QString::fromStdString(trace.str())));
            m_source.reset();
        }
    }
    if (!m_source)
        return;
    m_source->addLine(text);
    if (m_source->rowsCount() > m_maxRows)
        trim();
}

void LimitedFileOutput::trim()
{
    QStringList lines = m_source->readLines();
    // With 500 rows and a fraction of 0.2, 400 lines stay. The gap of 100 keeps the file from
    // being rewritten on every append once it is full.
    const int keep = int(std::lround(m_maxRows * (1.0 - m_trimFraction)));
    if (lines.size() > keep)
        lines.erase(lines.begin(), lines.begin() + (lines.size() - keep));
    m_source->setLines(lines);
}

} // namespace gs
