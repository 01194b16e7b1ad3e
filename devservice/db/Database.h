#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

namespace devservice {

using Row = QVariantList;

// The service's single SQLite file. Every statement goes through here with
// bound parameters; results are read out at once so a prepared statement can
// be reused safely by nested calls.
class Database {
public:
    explicit Database(const QString& filePath);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QList<Row> select(const QString& sql, const QVariantList& binds = {});
    std::optional<Row> selectOne(const QString& sql, const QVariantList& binds = {});
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    int exec(const QString& sql, const QVariantList& binds = {});
    // Runs an INSERT and answers the new row's rowid.
    qint64 insert(const QString& sql, const QVariantList& binds);

    // The same for writes that only touch message content, mentions, read
    // markers or voice seats: nothing that decides who may see or do what
    // depends on those, so they leave accessGeneration() where it is.
    int execContent(const QString& sql, const QVariantList& binds);
    qint64 insertContent(const QString& sql, const QVariantList& binds);

    // Moves on with every other write and with every rollback. An answer
    // computed from the data stays true while this has not moved: the
    // service is the only writer of its database, and every write goes
    // through here.
    quint64 accessGeneration() const { return m_accessGeneration; }

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

private:
    QSqlQuery& prepared(const QString& sql);
    void run(QSqlQuery& query, const QString& sql, const QVariantList& binds);

    QString m_connectionName;
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_statements;
    int m_depth = 0;
    quint64 m_accessGeneration = 0;
};

// Commits on scope exit only when commit() was called; otherwise rolls back.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace devservice
