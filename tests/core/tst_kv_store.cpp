#include "kv_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

/// A second, independent connection to the store's file, from the test.
class RawDb
{
public:
    explicit RawDb(const QString &path)
    {
        // On failure the handle is still closed, because sqlite3_open_v2 may allocate one even
        // when it fails. m_db is then left null, so isOpen reports false.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    [[nodiscard]] bool isOpen() const { return m_db != nullptr; }
    /// The first column of the first row of @p sql, as text.
    [[nodiscard]] QString scalar(const char *sql) const
    {
        sqlite3_stmt *s = nullptr;
        QString out;
        // Yields an empty string when preparing fails or no row comes back. sqlite3_finalize
        // accepts a null statement, so the cleanup runs on every path.
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    }
    // The error message is discarded; only success or failure is reported.
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3 *m_db = nullptr;
};

int fileMode(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Masks to the permission and special bits so the file-type bits do not spoil a comparison
    // with 0600. A value of -1 marks a failed stat.
    return int(st.st_mode & 07777);
}

int openFds()
{
    // Counts this process's open descriptors through the Linux /proc filesystem, so this helper
    // works only on Linux.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    return int(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

std::unique_ptr<SqliteStore> openOrFail(const QString &dir)
{
    QString error;
    // Logs the error text so that a failing QVERIFY(store) in the callers still shows why it
    // failed.
    auto store = SqliteStore::open(dir, &error);
    if (!store)
        qWarning("open failed: %s", qPrintable(error));
    return store;
}

} // namespace

class TestKvStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_tmp;

    QString dir() const { return m_tmp->path(); }
    QString dbPath() const { return QDir(dir()).filePath(QString::fromLatin1(SqliteStore::kFileName)); }

private slots:
    void init()
    {
        // A fresh folder for every test function (and data row).
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
    }

    void openCreatesFile()
    {
        // Three missing folder levels must be created by open itself.
        const QString sub = m_tmp->filePath(QStringLiteral("a/b/c"));
        auto store = openOrFail(sub);
        QVERIFY(store);
        QCOMPARE(store->filePath(), QDir(sub).filePath(QStringLiteral("prefs.sqlite3")));
        QVERIFY(QFile::exists(store->filePath()));
    }

    void readWriteRemove()
    {
        auto store = openOrFail(dir());
        QVERIFY(store);
        const QString k = QStringLiteral("masjid_config_v1");
        // An absent key reads as nullopt, which is distinct from the stored empty string checked
        // further down.
        QCOMPARE(store->read(k), std::nullopt);

        QString error;
        QVERIFY2(store->write(k, QStringLiteral("{\"v\":1}"), &error), qPrintable(error));
        QCOMPARE(store->read(k), QStringLiteral("{\"v\":1}"));

        QVERIFY(store->write(k, QStringLiteral("{\"v\":2}"), &error)); // replaces
        QCOMPARE(store->read(k), QStringLiteral("{\"v\":2}"));

        QVERIFY(store->write(QStringLiteral("other"), QString(), &error)); // an empty text is a value
        QCOMPARE(store->read(QStringLiteral("other")), QString());
        QVERIFY(store->read(QStringLiteral("other")).has_value());

        QVERIFY(store->remove(k, &error));
        QCOMPARE(store->read(k), std::nullopt);
        QCOMPARE(store->read(QStringLiteral("other")), QString());
        // Both calls succeed, and none of the calls that took error has put any text into it.
        QVERIFY(store->remove(k, &error)); // removing a missing key is no failure
        QVERIFY(error.isEmpty());

        // Keys are exact: case and prefix matter.
        QVERIFY(store->write(QStringLiteral("solat_SGR01_2025_3"), QStringLiteral("x")));
        QCOMPARE(store->read(QStringLiteral("SOLAT_SGR01_2025_3")), std::nullopt);
        QCOMPARE(store->read(QStringLiteral("solat_SGR01_2025")), std::nullopt);
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("ascii") << "app_settings_v1" << R"({"mode":"masjid"})";
        QTest::newRow("arabic") << "verse" << QStringLiteral("بِسْمِ ٱللَّٰهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِ");
        QTest::newRow("jawi key") << QStringLiteral("مسجد") << QStringLiteral("ڤتوڬس");
        QTest::newRow("emoji") << "e" << QStringLiteral("🕌 solat 🕋");
        // Three UTF-16 units with a NUL in the middle. The value must not be cut at the NUL, which
        // is why the round trip also compares sizes.
        QTest::newRow("embedded nul") << "nul" << QString::fromUtf16(u"a\0b", 3);
        // SQL-looking text must come back unchanged as plain data.
        QTest::newRow("quotes and newlines") << "q" << "it's \"quoted\"\n\tand 'multi'\r\nline; DROP TABLE prefs;";
        QString big;
        big.reserve(1 << 20);
        // Appends one digit per step, cycling 0 to 9, until exactly 1,048,576 characters.
        for (int i = 0; big.size() < (1 << 20); ++i)
            big += QString::number(i % 10);
        QTest::newRow("1 MiB") << "big" << big;
        QString bigArabic = QString(512 * 1024, QChar(0x0645)); // 1 MiB of UTF-8
        QTest::newRow("1 MiB arabic") << "bigArabic" << bigArabic;
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        {
            // This store is destroyed at the end of the inner scope, so the second read below
            // comes from the file.
            auto store = openOrFail(dir());
            QVERIFY(store);
            QString error;
            QVERIFY2(store->write(key, value, &error), qPrintable(error));
            QCOMPARE(store->read(key), value);
        }
        // Closed and opened again: the value survived.
        auto store = openOrFail(dir());
        QVERIFY(store);
        const auto read = store->read(key);
        QVERIFY(read.has_value());
        QCOMPARE(read->size(), value.size());
        QVERIFY(*read == value);
    }

    void manyKeysSurviveReopen()
    {
        {
            auto store = openOrFail(dir());
            QVERIFY(store);
            // Of the 100 keys, the 50 even ones are removed and the 50 odd ones must survive the
            // reopen.
            for (int i = 0; i < 100; ++i)
                QVERIFY(store->write(QStringLiteral("k%1").arg(i), QStringLiteral("v%1").arg(i)));
            for (int i = 0; i < 100; i += 2)
                QVERIFY(store->remove(QStringLiteral("k%1").arg(i)));
        }
        auto store = openOrFail(dir());
        QVERIFY(store);
        for (int i = 0; i < 100; ++i) {
            const auto v = store->read(QStringLiteral("k%1").arg(i));
            if (i % 2 == 0)
                QCOMPARE(v, std::nullopt);
            else
                QCOMPARE(v, QStringLiteral("v%1").arg(i));
        }
    }

    void fileModeIs0600()
    {
        // Under a umask of 022 a new file would get 0644. A 0600 result must therefore come from
        // the store itself.
        const mode_t before = ::umask(022);
        ::umask(022);
        {
            auto store = openOrFail(dir());
            QVERIFY(store);
            QVERIFY(store->write(QStringLiteral("k"), QStringLiteral("v")));
            QCOMPARE(fileMode(dbPath()), 0600);
            // While open, the WAL and its index exist; they carry the same mode.
            for (const char *suffix : {"-wal", "-shm"}) {
                const QString p = dbPath() + QLatin1String(suffix);
                // The side files are checked only if they exist at this point.
                if (QFile::exists(p))
                    QCOMPARE(fileMode(p), 0600);
            }
        }
        // The process umask is restored after open.
        QCOMPARE(::umask(before), mode_t(022));
    }

    void fileModeTightenedOnExistingFile()
    {
        {
            QFile f(dbPath());
            QVERIFY(f.open(QIODevice::WriteOnly)); // an empty file is an empty database
        }
        // The mode is loosened to 0644 before opening, to see whether open narrows the mode of an
        // existing file.
        QVERIFY(::chmod(QFile::encodeName(dbPath()).constData(), 0644) == 0);
        auto store = openOrFail(dir());
        QVERIFY(store);
        QCOMPARE(fileMode(dbPath()), 0600);
    }

    void journalModeAndSchema()
    {
        auto store = openOrFail(dir());
        QVERIFY(store);
        QVERIFY(store->write(QStringLiteral("k"), QStringLiteral("v")));
        {
            // WAL mode is a property of the file: another connection sees it.
            RawDb raw(dbPath());
            QVERIFY(raw.isOpen());
            QCOMPARE(raw.scalar("PRAGMA journal_mode"), QStringLiteral("wal"));
            QCOMPARE(raw.scalar("PRAGMA user_version"), QStringLiteral("1"));
            QCOMPARE(raw.scalar("SELECT value FROM prefs WHERE key = 'k'"), QStringLiteral("v"));
            // synchronous=FULL is per connection and cannot be seen from here.
        }
        // After the store closes, the journal mode and the schema version must still be recorded
        // in the file itself.
        store.reset();

        RawDb raw(dbPath());
        QCOMPARE(raw.scalar("PRAGMA journal_mode"), QStringLiteral("wal"));
        QCOMPARE(raw.scalar("PRAGMA user_version"), QStringLiteral("1"));
    }

    void reopenKeepsSchemaVersion()
    {
        { QVERIFY(openOrFail(dir())); }
        {
            // A second open, now followed by a write, must neither reset user_version nor lose
            // rows. count(*) confirms the single row.
            auto store = openOrFail(dir());
            QVERIFY(store);
            QVERIFY(store->write(QStringLiteral("k"), QStringLiteral("v")));
        }
        RawDb raw(dbPath());
        QCOMPARE(raw.scalar("PRAGMA user_version"), QStringLiteral("1"));
        QCOMPARE(raw.scalar("SELECT count(*) FROM prefs"), QStringLiteral("1"));
    }

    void closeReleasesFiles()
    {
        // Closing must really close: file handles released and the WAL merged
        // into the database (SQLite removes the -wal file on a clean close).
        const int before = openFds();
        {
            auto store = openOrFail(dir());
            QVERIFY(store);
            QVERIFY(store->write(QStringLiteral("k"), QStringLiteral("v")));
            (void)store->read(QStringLiteral("k"));
            QVERIFY(store->remove(QStringLiteral("k")));
        }
        // Equal descriptor counts mean the store closed the database and every side file it
        // opened.
        QCOMPARE(openFds(), before);
        QVERIFY(!QFile::exists(dbPath() + QStringLiteral("-wal")));
    }

    void openFailsWhenFolderCannotBeCreated_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::newRow("empty") << QString();
        // A regular file stands where a folder is needed (even root cannot do that).
        QTest::newRow("below a file") << QStringLiteral("FILE/sub");
        QTest::newRow("the file itself") << QStringLiteral("FILE");
    }
    void openFailsWhenFolderCannotBeCreated()
    {
        QFETCH(QString, dir);
        const QString file = m_tmp->filePath(QStringLiteral("plain.txt"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // FILE in each row becomes the path of a real file, which exists only inside this test's
        // temporary folder.
        dir.replace(QStringLiteral("FILE"), file);
        QString error;
        auto store = SqliteStore::open(dir, &error);
        QVERIFY(!store);
        QVERIFY(!error.isEmpty());
        // The same call without an error pointer must fail too.
        QVERIFY(!SqliteStore::open(dir)); // no error text wanted
    }

    void openFailsOnNonDatabase()
    {
        {
            QFile f(dbPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 8 KiB of filler bytes lacks the SQLite file header, so open must reject the file.
            f.write(QByteArray(8192, 'z'));
        }
        QString error;
        QVERIFY(!SqliteStore::open(dir(), &error));
        QVERIFY2(!error.isEmpty(), "an error text is given");
    }

    void writeFailsWhileLocked()
    {
        auto store = openOrFail(dir());
        QVERIFY(store);
        QVERIFY(store->write(QStringLiteral("k"), QStringLiteral("old")));

        // Another connection holds the write lock past the store's busy time-out.
        RawDb other(dbPath());
        QVERIFY(other.isOpen());
        // BEGIN EXCLUSIVE keeps the lock until the ROLLBACK below, for the whole of each failing
        // call.
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));

        QString error;
        QVERIFY(!store->write(QStringLiteral("k"), QStringLiteral("new"), &error));
        QVERIFY2(!error.isEmpty(), "an error text is given");
        QVERIFY2(error.contains(QStringLiteral("locked"), Qt::CaseInsensitive), qPrintable(error));

        error.clear();
        // remove is refused under the same lock, just like write.
        QVERIFY(!store->remove(QStringLiteral("k"), &error));
        QVERIFY(!error.isEmpty());

        QVERIFY(other.exec("ROLLBACK"));
        // Nothing of the failed calls was stored, and the store is usable again.
        QCOMPARE(store->read(QStringLiteral("k")), QStringLiteral("old"));
        error.clear();
        QVERIFY2(store->write(QStringLiteral("k"), QStringLiteral("new"), &error), qPrintable(error));
        QCOMPARE(store->read(QStringLiteral("k")), QStringLiteral("new"));
    }

    void writeWaitsForShortLock()
    {
        auto store = openOrFail(dir());
        QVERIFY(store);
        QVERIFY(store->write(QStringLiteral("k"), QStringLiteral("a")));

        RawDb other(dbPath());
        // BEGIN IMMEDIATE takes the write lock at once, and the thread releases it after 300 ms.
        // The write therefore passes only if the store waits at least that long.
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        std::thread release([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.exec("COMMIT");
        });
        QString error;
        const bool ok = store->write(QStringLiteral("k"), QStringLiteral("b"), &error);
        // Joined before any QVERIFY can return early, because destroying a joinable std::thread
        // ends the program.
        release.join();
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(store->read(QStringLiteral("k")), QStringLiteral("b"));
    }

    void memoryStore()
    {
        MemoryStore m;
        QCOMPARE(m.read(QStringLiteral("k")), std::nullopt);
        QVERIFY(m.write(QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(m.writeCount, 1);
        QCOMPARE(m.read(QStringLiteral("k")), QStringLiteral("v"));
        // With failWrites set, write and remove both fail and writeCount stays at 1, so the
        // counter counts only successful writes.
        m.failWrites = true;
        QString error;
        QVERIFY(!m.write(QStringLiteral("k"), QStringLiteral("w"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!m.remove(QStringLiteral("k")));
        QCOMPARE(m.read(QStringLiteral("k")), QStringLiteral("v"));
        QCOMPARE(m.writeCount, 1);
        m.failWrites = false;
        QVERIFY(m.remove(QStringLiteral("k")));
        QCOMPARE(m.read(QStringLiteral("k")), std::nullopt);
    }
};

// Creates a QCoreApplication rather than a GUI one; these tests need no window system.
QTEST_GUILESS_MAIN(TestKvStore)
#include "tst_kv_store.moc"
