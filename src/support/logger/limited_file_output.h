#pragma once

#include "log_event.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace gs {

// The log file and its row count, kept in memory and updated on every write.
class FileSource {
public:
    explicit FileSource(QString path);
    ~FileSource();

    const QString &path() const { return m_path; }
    int rowsCount() const { return m_rows; }

    bool isExist() const;
    QStringList readLines() const;
    void setLines(const QStringList &lines);
    void addLine(const QString &line);
    void updateRowsCount();

private:
    void closeAppend();
    QString m_path;
    int m_rows = 0;
    std::FILE *m_append = nullptr;
};

// Keeps the last few hundred log lines in "app_logs.txt". Writes and trims
// run one at a time, in arrival order, on a worker thread of their own, so a
// log call never waits for the disk and a trim never races an append.
class LimitedFileOutput : public LogOutput {
public:
    static constexpr int kDefaultMaxLineLength = 5000;
    static constexpr int kDefaultMaxRows = 500;
    static constexpr double kDefaultTrimFraction = 0.2;

    LimitedFileOutput(std::optional<int> maxLineLength = {}, std::optional<int> maxRows = {},
                      std::optional<double> trimFraction = {}, std::optional<QString> path = {});
    ~LimitedFileOutput() override;

    void output(const OutputEvent &event) override;

    // Waits until every line handed over so far is on disk.
    void flush();
    // The file's lines once everything handed over is on disk (the log
    // viewer's earlier runs); none when there is no file.
    QStringList readLines();

    int maxLineLength() const { return m_maxLineLength; }
    int maxRows() const { return m_maxRows; }
    double trimFraction() const { return m_trimFraction; }

    // The default location: the per-user documents folder + "/app_logs.txt".
    static QString defaultPath();

private:
    void run();
    void write(const QString &text);
    void trim();

    const int m_maxLineLength;
    const int m_maxRows;
    const double m_trimFraction;
    const std::optional<QString> m_pathOverride;

    // Touched only by the worker thread.
    std::unique_ptr<FileSource> m_source;
    bool m_located = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<QString> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_worker;
};

} // namespace gs
