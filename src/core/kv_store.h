#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>

/// @brief A persistent key-value store of texts (the preferences store).
///
/// Writes are synchronous and durable when they return true: callers answer a
/// client or notify listeners only after that.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;
    [[nodiscard]] virtual std::optional<QString> read(const QString &key) const = 0;
    /// Returns false and fills @p error when the value could not be stored.
    [[nodiscard]] virtual bool write(const QString &key, const QString &value, QString *error = nullptr) = 0;
    [[nodiscard]] virtual bool remove(const QString &key, QString *error = nullptr) = 0;
};

/// @brief The SQLite preferences store: one key-value table, WAL with
/// synchronous=FULL, one connection, each write one transaction, file mode 0600.
class SqliteStore final : public KeyValueStore
{
public:
    /// Opens (creating when needed) "prefs.sqlite3" in @p dir. Null on failure.
    static std::unique_ptr<SqliteStore> open(const QString &dir, QString *error = nullptr);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore &) = delete;
    SqliteStore &operator=(const SqliteStore &) = delete;

    [[nodiscard]] std::optional<QString> read(const QString &key) const override;
    [[nodiscard]] bool write(const QString &key, const QString &value, QString *error = nullptr) override;
    [[nodiscard]] bool remove(const QString &key, QString *error = nullptr) override;

    [[nodiscard]] QString filePath() const { return m_path; }
    static constexpr int kSchemaVersion = 1;
    static constexpr const char *kFileName = "prefs.sqlite3";

private:
    struct Impl;
    explicit SqliteStore(std::unique_ptr<Impl> impl, QString path);
    std::unique_ptr<Impl> m_impl;
    QString m_path;
};

/// @brief An in-memory store for tests; writes can be made to fail.
class MemoryStore final : public KeyValueStore
{
public:
    [[nodiscard]] std::optional<QString> read(const QString &key) const override;
    [[nodiscard]] bool write(const QString &key, const QString &value, QString *error = nullptr) override;
    [[nodiscard]] bool remove(const QString &key, QString *error = nullptr) override;

    bool failWrites = false;
    int writeCount = 0;

private:
    std::map<QString, QString> m_values;
};
