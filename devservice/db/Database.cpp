/*
 * Wraps one SQLite connection: callers hand in SQL and positional values, prepared() finds or
 * builds the statement, run() binds and executes it, and the caller's method copies the result out
 * and finishes the query. Writes through exec() and insert() move a generation counter that lets
 * cached answers be checked for age. Transaction objects share one depth counter, so only the
 * outermost one talks to SQLite.
 */
#include "devservice/db/Database.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

#include <stdexcept>

namespace devservice {

Database::Database(const QString& filePath)
    : m_connectionName(QStringLiteral("devservice-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(filePath);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open())
        throw std::runtime_error("cannot open database: " + m_db.lastError().text().toStdString());
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // SQLite keeps this setting per connection, so it is set on each open; the ON DELETE clauses
    // of the schema do nothing without it.
    exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

Database::~Database() {
    // Queries and m_db both hold on to the connection, so they go first: removeDatabase() expects
    // no user of that name to be left.
    m_statements.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// The reference points into the hash, where a later insert may move entries; callers finish with
// it before they ask for another statement.
QSqlQuery& Database::prepared(const QString& sql) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw std::runtime_error("cannot prepare statement: " +
                                     query.lastError().text().toStdString());
        it = m_statements.insert(sql, std::move(query));
    }
    return it.value();
}

void Database::run(QSqlQuery& query, const QString& sql, const QVariantList& binds) {
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, binds.at(i));
    if (!query.exec())
        throw std::runtime_error("statement failed: " + sql.left(80).toStdString() + ": " +
                                 query.lastError().text().toStdString());
}

QList<Row> Database::select(const QString& sql, const QVariantList& binds) {
    auto& query = prepared(sql);
    run(query, sql, binds);
    QList<Row> rows;
    const int columns = query.record().count();
    while (query.next()) {
        Row row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows.append(std::move(row));
    }
    query.finish();
    return rows;
}

std::optional<Row> Database::selectOne(const QString& sql, const QVariantList& binds) {
    auto rows = select(sql, binds);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

QVariant Database::scalar(const QString& sql, const QVariantList& binds) {
    const auto row = selectOne(sql, binds);
    // No row gives an invalid QVariant, which toInt() turns into 0.
    return row && !row->isEmpty() ? row->first() : QVariant();
}

int Database::exec(const QString& sql, const QVariantList& binds) {
    // Counted before the statement runs, so a failed write also makes cached answers stale.
    ++m_accessGeneration;
    return execContent(sql, binds);
}

qint64 Database::insert(const QString& sql, const QVariantList& binds) {
    ++m_accessGeneration;
    return insertContent(sql, binds);
}

int Database::execContent(const QString& sql, const QVariantList& binds) {
    auto& query = prepared(sql);
    run(query, sql, binds);
    // Must be read before finish(): an inactive query answers -1.
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

qint64 Database::insertContent(const QString& sql, const QVariantList& binds) {
    auto& query = prepared(sql);
    run(query, sql, binds);
    const qint64 id = query.lastInsertId().toLongLong();
    query.finish();
    return id;
}

void Database::begin() {
    // Two nested transactions take the depth 0, 1, 2 and back to 0: BEGIN is sent on the first
    // step up, COMMIT on the last step down.
    if (m_depth++ == 0 && !m_db.transaction())
        throw std::runtime_error("cannot begin transaction");
}

void Database::commit() {
    if (--m_depth == 0 && !m_db.commit())
        throw std::runtime_error("cannot commit transaction");
}

void Database::rollback() {
    // Answers cached inside the transaction may rest on writes now undone.
    ++m_accessGeneration;
    if (--m_depth == 0)
        m_db.rollback();
}

Transaction::Transaction(Database& db)
    : m_db(db) {
    m_db.begin();
}

Transaction::~Transaction() {
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit() {
    // Set first: m_db.commit() lowers the depth even when it throws, and the destructor must not
    // lower it again.
    m_done = true;
    m_db.commit();
}

} // namespace devservice
