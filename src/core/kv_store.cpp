/*
 * Implements the preferences store over one SQLite connection, plus an in-memory test double with
 * the same interface. SqliteStore::open creates the folder, opens the database with restrictive
 * permissions, sets WAL and FULL sync, migrates the schema and prepares the three statements that
 * read, write and remove reuse for the life of the object. Each use binds a statement, steps it
 * and resets it, so no statement stays bound or mid-step between calls. Impl owns the connection
 * and statements and tears them down in the order SQLite needs.
 */
#include "kv_store.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <sys/stat.h>

namespace {

QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

/// A prepared statement that is reset (not finalized) after each use.
struct Stmt
{
    // Null until prepared; finalize accepts null, so a statement that never prepared is released
    // harmlessly.
    sqlite3_stmt *s = nullptr;
    Stmt() = default;
    // Not copyable: a copy would finalize the statement twice, or (assigning
    // over it) lose it unfinalized, which keeps the connection open for good.
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    ~Stmt() { finalize(); }
    void finalize()
    {
        sqlite3_finalize(s);
        // Nulling the handle makes the later destructor call a no-op after Impl finalizes
        // explicitly.
        s = nullptr;
    }
};

// Scope guard: resets the statement and clears its bindings on every exit path, including early
// returns, so the next call starts from a clean statement.
struct Reset
{
    sqlite3_stmt *s;
    ~Reset()
    {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

bool bindText(sqlite3_stmt *s, int idx, const QString &v)
{
    const QByteArray utf8 = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because the local UTF-8
    // buffer dies when this function returns.
    return sqlite3_bind_text(s, idx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

} // namespace

// Owns the connection and the three persistent statements; destroying it is the only way the
// connection is closed.
struct SqliteStore::Impl
{
    sqlite3 *db = nullptr;
    Stmt get, put, del;

    ~Impl()
    {
        // Finalize first: close_v2 with live statements only turns the
        // connection into a zombie, leaving the files open and the WAL unmerged.
        get.finalize();
        put.finalize();
        del.finalize();
        sqlite3_close_v2(db);
    }

    // Runs one or more semicolon-separated statements in order; SQLite allocates the error
    // message, so it is freed here whether or not a caller asked for it.
    bool exec(const char *sql, QString *error)
    {
        char *msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(msg ? msg : "sqlite error");
            sqlite3_free(msg);
            return false;
        }
        return true;
    }

    bool prepare(Stmt &st, const char *sql, QString *error)
    {
        // SQLITE_PREPARE_PERSISTENT hints that the statement will be kept and reused many times.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr) != SQLITE_OK) {
            if (error)
                *error = sqliteError(db);
            return false;
        }
        return true;
    }

    /// Runs one single-statement write; SQLite wraps it in its own transaction,
    /// which is committed (and synced, synchronous=FULL) before step returns.
    bool step(sqlite3_stmt *s, QString *error)
    {
        Reset r{s};
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) {
            if (error)
                *error = sqliteError(db);
            return false;
        }
        return true;
    }

    /// Schema migrations, one step per version, each in its own transaction.
    bool migrate(QString *error)
    {
        Stmt v;
        if (!prepare(v, "PRAGMA user_version", error))
            return false;
        int version = 0;
        // With no row the version stays 0 and the creation step runs; CREATE TABLE IF NOT EXISTS
        // keeps that harmless on an existing table.
        if (sqlite3_step(v.s) == SQLITE_ROW)
            version = sqlite3_column_int(v.s, 0);
        if (version < 1) {
            if (!exec("BEGIN IMMEDIATE;"
                      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
                      "PRAGMA user_version = 1;"
                      "COMMIT;",
                      error)) {
                // Undoes a half-applied batch; if BEGIN itself failed there is no transaction, and
                // the resulting error is deliberately ignored.
                exec("ROLLBACK", nullptr);
                return false;
            }
        }
        return true;
    }
};

SqliteStore::SqliteStore(std::unique_ptr<Impl> impl, QString path)
    : m_impl(std::move(impl))
    , m_path(std::move(path))
{
}

SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteStore> SqliteStore::open(const QString &dir, QString *error)
{
    // mkpath also succeeds when the folder already exists, so only an empty path or a creation
    // failure stops here.
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot create folder %1").arg(dir);
        return nullptr;
    }
    const QString path = QDir(dir).filePath(QString::fromLatin1(kFileName));
    auto impl = std::make_unique<Impl>();

    // The database and its -wal/-shm files are created with mode 0600.
    const mode_t oldMask = ::umask(077);
    // NOMUTEX leaves the connection unserialized, so it must be used from one thread at a time.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &impl->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    ::umask(oldMask);
    if (rc != SQLITE_OK) {
        // On failure impl, with any handle SQLite allocated, is destroyed on return, which closes
        // that handle.
        if (error)
            *error = impl->db ? sqliteError(impl->db) : QStringLiteral("cannot open %1").arg(path);
        return nullptr;
    }
    ::chmod(path.toLocal8Bit().constData(), 0600);
    // A locked database is retried for up to 5000 ms before a statement reports busy.
    sqlite3_busy_timeout(impl->db, 5000);

    // A mosque PC loses power: an answered save must survive it.
    if (!impl->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;", error))
        return nullptr;
    if (!impl->migrate(error))
        return nullptr;
    // Any failed prepare returns null; impl is then destroyed, finalizing the statements already
    // prepared before closing.
    if (!impl->prepare(impl->get, "SELECT value FROM prefs WHERE key = ?1", error)
        || !impl->prepare(impl->put, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                          error)
        || !impl->prepare(impl->del, "DELETE FROM prefs WHERE key = ?1", error))
        return nullptr;
    return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(impl), path));
}

std::optional<QString> SqliteStore::read(const QString &key) const
{
    sqlite3_stmt *s = m_impl->get.s;
    Reset r{s};
    if (!bindText(s, 1, key))
        return std::nullopt;
    if (sqlite3_step(s) != SQLITE_ROW)
        return std::nullopt;
    // The column pointer stays valid only until reset; the QString copy in the return is built
    // before the Reset guard runs.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
    const int len = sqlite3_column_bytes(s, 0);
    return QString::fromUtf8(text, len);
}

bool SqliteStore::write(const QString &key, const QString &value, QString *error)
{
    sqlite3_stmt *s = m_impl->put.s;
    if (!bindText(s, 1, key) || !bindText(s, 2, value)) {
        if (error)
            *error = sqliteError(m_impl->db);
        // The step's own reset is never reached on this path, so the partly bound statement is
        // reset here.
        sqlite3_reset(s);
        return false;
    }
    return m_impl->step(s, error);
}

bool SqliteStore::remove(const QString &key, QString *error)
{
    sqlite3_stmt *s = m_impl->del.s;
    if (!bindText(s, 1, key)) {
        if (error)
            *error = sqliteError(m_impl->db);
        sqlite3_reset(s);
        return false;
    }
    return m_impl->step(s, error);
}

// Test store: a missing key gives nullopt, the same as the SQLite store.
std::optional<QString> MemoryStore::read(const QString &key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

bool MemoryStore::write(const QString &key, const QString &value, QString *error)
{
    // failWrites makes writes and removals fail without touching the map, simulating a full or
    // failing disk.
    if (failWrites) {
        if (error)
            *error = QStringLiteral("disk I/O error");
        return false;
    }
    // Counts only successful writes; removals are not counted.
    ++writeCount;
    m_values[key] = value;
    return true;
}

bool MemoryStore::remove(const QString &key, QString *error)
{
    if (failWrites) {
        if (error)
            *error = QStringLiteral("disk I/O error");
        return false;
    }
    m_values.erase(key);
    return true;
}
