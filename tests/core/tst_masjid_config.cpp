/*
 * Tests MasjidConfig, which merges a stored JSON object over a default document and reads it
 * through forgiving accessors that clamp ranges and fall back on wrong types. The suite covers the
 * default document, top-level merging, the toInt and hm parsers, the rest window, filtering by
 * active flags, file-name safety and media names. It also covers loading from and saving to a
 * MemoryStore, and creating the media folder. JSON results are compared as dumped text, so a
 * change in key order fails a test just as a change in value does. Each table-driven test pairs a
 * *_data slot that adds QTest rows with a slot that fetches one row and checks it.
 */
#include "json_util.h"
#include "kv_store.h"
#include "masjid_config.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Parses with ordered_json, which keeps keys in insertion order and throws on text that is not
// valid JSON. Every literal passed here is valid, so a throw means the test itself is broken.
ordered_json doc(const char *text)
{
    return ordered_json::parse(text);
}

// Builds a config straight from a parsed document, skipping the store. This is the path the merge
// and accessor tests use.
MasjidConfig configOf(const char *text)
{
    return MasjidConfig(doc(text));
}

/// JSON as its stored text: QCOMPARE cannot take nlohmann values directly,
/// and the text also shows key order.
QString jtext(const ordered_json &j)
{
    // Two documents with the same values but keys in a different order give different text here,
    // which is why the order tests rely on it.
    return qs(dumpJson(j));
}

// Lists the keys in stored order, because ordered_json iterates in insertion order. The order
// checks depend on this.
QStringList keysOf(const ordered_json &j)
{
    QStringList keys;
    for (const auto &item : j.items())
        keys.append(qs(item.key()));
    return keys;
}

// The top-level key order of the default document, 21 keys. The merge tests expect every merged
// document to start with exactly these keys in this order, with unknown keys appended after them.
const QStringList kDefaultKeys{
    "version", "name", "locationText", "logo", "accent", "iqamah", "solatMinutes", "khutbahMinutes",
    "jumaatSolatMinutes", "petugas", "tabung", "qr", "announcements", "slides", "verses", "slideSeconds",
    "beep", "azanAudio", "rest", "puasaReminder", "jawi",
};

// One default verse as the tests expect it: its reference text and its exact Arabic bytes.
struct ExpectedVerse
{
    // Compared with the stored "ref" string byte for byte.
    const char *ref;
    const char *arUtf8; // UTF-8 written as escapes, so the check does not share the source's text
};

// The published Arabic texts of the six default verses.
const ExpectedVerse kExpectedVerses[] = {
    {"Al-Baqarah 2:43", "\xd9\x88\xd9\x8e\xd8\xa3\xd9\x8e\xd9\x82\xd9\x90\xd9\x8a\xd9\x85\xd9\x8f\xd9\x88\xd8\xa7\x20\xd8\xa7\xd9\x84\xd8\xb5\xd9\x8e\xd9\x91\xd9\x84\xd9\x8e\xd8\xa7\xd8\xa9\xd9\x8e\x20\xd9\x88\xd9\x8e\xd8\xa2\xd8\xaa\xd9\x8f\xd9\x88\xd8\xa7\x20\xd8\xa7\xd9\x84\xd8\xb2\xd9\x8e\xd9\x91\xd9\x83\xd9\x8e\xd8\xa7\xd8\xa9\xd9\x8e\x20\xd9\x88\xd9\x8e\xd8\xa7\xd8\xb1\xd9\x92\xd9\x83\xd9\x8e\xd8\xb9\xd9\x8f\xd9\x88\xd8\xa7\x20\xd9\x85\xd9\x8e\xd8\xb9\xd9\x8e\x20\xd8\xa7\xd9\x84\xd8\xb1\xd9\x8e\xd9\x91\xd8\xa7\xd9\x83\xd9\x90\xd8\xb9\xd9\x90\xd9\x8a\xd9\x86\xd9\x8e"},
    {"Al-Baqarah 2:153", "\xd9\x8a\xd9\x8e\xd8\xa7\x20\xd8\xa3\xd9\x8e\xd9\x8a\xd9\x8f\xd9\x91\xd9\x87\xd9\x8e\xd8\xa7\x20\xd8\xa7\xd9\x84\xd9\x8e\xd9\x91\xd8\xb0\xd9\x90\xd9\x8a\xd9\x86\xd9\x8e\x20\xd8\xa2\xd9\x85\xd9\x8e\xd9\x86\xd9\x8f\xd9\x88\xd8\xa7\x20\xd8\xa7\xd8\xb3\xd9\x92\xd8\xaa\xd9\x8e\xd8\xb9\xd9\x90\xd9\x8a\xd9\x86\xd9\x8f\xd9\x88\xd8\xa7\x20\xd8\xa8\xd9\x90\xd8\xa7\xd9\x84\xd8\xb5\xd9\x8e\xd9\x91\xd8\xa8\xd9\x92\xd8\xb1\xd9\x90\x20\xd9\x88\xd9\x8e\xd8\xa7\xd9\x84\xd8\xb5\xd9\x8e\xd9\x91\xd9\x84\xd9\x8e\xd8\xa7\xd8\xa9\xd9\x90\x20\xdb\x9a\x20\xd8\xa5\xd9\x90\xd9\x86\xd9\x8e\xd9\x91\x20\xd8\xa7\xd9\x84\xd9\x84\xd9\x8e\xd9\x91\xd9\x87\xd9\x8e\x20\xd9\x85\xd9\x8e\xd8\xb9\xd9\x8e\x20\xd8\xa7\xd9\x84\xd8\xb5\xd9\x8e\xd9\x91\xd8\xa7\xd8\xa8\xd9\x90\xd8\xb1\xd9\x90\xd9\x8a\xd9\x86\xd9\x8e"},
    {"Al-Baqarah 2:152", "\xd9\x81\xd9\x8e\xd8\xa7\xd8\xb0\xd9\x92\xd9\x83\xd9\x8f\xd8\xb1\xd9\x8f\xd9\x88\xd9\x86\xd9\x90\xd9\x8a\x20\xd8\xa3\xd9\x8e\xd8\xb0\xd9\x92\xd9\x83\xd9\x8f\xd8\xb1\xd9\x92\xd9\x83\xd9\x8f\xd9\x85\xd9\x92\x20\xd9\x88\xd9\x8e\xd8\xa7\xd8\xb4\xd9\x92\xd9\x83\xd9\x8f\xd8\xb1\xd9\x8f\xd9\x88\xd8\xa7\x20\xd9\x84\xd9\x90\xd9\x8a\x20\xd9\x88\xd9\x8e\xd9\x84\xd9\x8e\xd8\xa7\x20\xd8\xaa\xd9\x8e\xd9\x83\xd9\x92\xd9\x81\xd9\x8f\xd8\xb1\xd9\x8f\xd9\x88\xd9\x86\xd9\x90"},
    {"Ar-Ra'd 13:28", "\xd8\xa3\xd9\x8e\xd9\x84\xd9\x8e\xd8\xa7\x20\xd8\xa8\xd9\x90\xd8\xb0\xd9\x90\xd9\x83\xd9\x92\xd8\xb1\xd9\x90\x20\xd8\xa7\xd9\x84\xd9\x84\xd9\x8e\xd9\x91\xd9\x87\xd9\x90\x20\xd8\xaa\xd9\x8e\xd8\xb7\xd9\x92\xd9\x85\xd9\x8e\xd8\xa6\xd9\x90\xd9\x86\xd9\x8f\xd9\x91\x20\xd8\xa7\xd9\x84\xd9\x92\xd9\x82\xd9\x8f\xd9\x84\xd9\x8f\xd9\x88\xd8\xa8\xd9\x8f"},
    {"Al-'Ankabut 29:45", "\xd8\xa5\xd9\x90\xd9\x86\xd9\x8e\xd9\x91\x20\xd8\xa7\xd9\x84\xd8\xb5\xd9\x8e\xd9\x91\xd9\x84\xd9\x8e\xd8\xa7\xd8\xa9\xd9\x8e\x20\xd8\xaa\xd9\x8e\xd9\x86\xd9\x92\xd9\x87\xd9\x8e\xd9\x89\xd9\xb0\x20\xd8\xb9\xd9\x8e\xd9\x86\xd9\x90\x20\xd8\xa7\xd9\x84\xd9\x92\xd9\x81\xd9\x8e\xd8\xad\xd9\x92\xd8\xb4\xd9\x8e\xd8\xa7\xd8\xa1\xd9\x90\x20\xd9\x88\xd9\x8e\xd8\xa7\xd9\x84\xd9\x92\xd9\x85\xd9\x8f\xd9\x86\xd9\x83\xd9\x8e\xd8\xb1\xd9\x90"},
    {"Asy-Syarh 94:5-6", "\xd9\x81\xd9\x8e\xd8\xa5\xd9\x90\xd9\x86\xd9\x8e\xd9\x91\x20\xd9\x85\xd9\x8e\xd8\xb9\xd9\x8e\x20\xd8\xa7\xd9\x84\xd9\x92\xd8\xb9\xd9\x8f\xd8\xb3\xd9\x92\xd8\xb1\xd9\x90\x20\xd9\x8a\xd9\x8f\xd8\xb3\xd9\x92\xd8\xb1\xd9\x8b\xd8\xa7\x20\xdb\x9d\x20\xd8\xa5\xd9\x90\xd9\x86\xd9\x8e\xd9\x91\x20\xd9\x85\xd9\x8e\xd8\xb9\xd9\x8e\x20\xd8\xa7\xd9\x84\xd9\x92\xd8\xb9\xd9\x8f\xd8\xb3\xd9\x92\xd8\xb1\xd9\x90\x20\xd9\x8a\xd9\x8f\xd8\xb3\xd9\x92\xd8\xb1\xd9\x8b\xd8\xa7"},
};

// Keeps an absent value apart from an empty one. A missing value renders as "none", while an empty
// string renders as "text:" with nothing after it.
QString optText(const std::optional<QString> &v)
{
    return v ? QStringLiteral("text:") + *v : QStringLiteral("none");
}

/// One accessor's result as text, so a single table can check any of them.
QString render(const MasjidConfig &c, const QString &accessor)
{
    // Each branch turns one accessor's result into text, so a table row can name an accessor and
    // give the expected result as plain text.
    if (accessor == "version")
        return QString::number(c.version());
    if (accessor == "name")
        return c.name();
    if (accessor == "locationText")
        return c.locationText();
    if (accessor == "tabung")
        return c.tabung();
    if (accessor == "logo")
        return optText(c.logo());
    if (accessor == "qr")
        return optText(c.qr());
    if (accessor == "azanAudio")
        return optText(c.azanAudio());
    // mid(8) drops the eight characters of "petugas.", so "petugas.imam" asks for the "imam"
    // entry.
    if (accessor.startsWith("petugas."))
        return c.petugas(accessor.mid(8));
    // mid(7) drops the seven characters of "iqamah.", so "iqamah.subuh" asks for the "subuh"
    // delay.
    if (accessor.startsWith("iqamah."))
        return QString::number(c.iqamah(accessor.mid(7)));
    if (accessor == "slideSeconds")
        return QString::number(c.slideSeconds());
    if (accessor == "solatMinutes")
        return QString::number(c.solatMinutes());
    if (accessor == "khutbahMinutes")
        return QString::number(c.khutbahMinutes());
    if (accessor == "jumaatSolatMinutes")
        return QString::number(c.jumaatSolatMinutes());
    // Prints all 32 bits as eight zero-padded hex digits. toUpper also turns the prefix into "0X",
    // and replace turns it back. For example, 0xFFF prints as "0x00000FFF".
    if (accessor == "accent")
        return QStringLiteral("0x%1").arg(c.accentValue(), 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
    if (accessor == "beep")
        return c.beep() ? "true" : "false";
    if (accessor == "puasaReminder")
        return c.puasaReminder() ? "true" : "false";
    if (accessor == "jawi")
        return c.jawi() ? "true" : "false";
    if (accessor == "restEnabled")
        return c.restEnabled() ? "true" : "false";
    // Only the count of slides is shown; slidesLists checks their contents.
    if (accessor == "slides")
        return QString::number(c.slides().size());
    if (accessor == "activeSlides")
        return QString::number(c.activeSlides().size());
    if (accessor == "activeVerses")
        return QString::number(c.activeVerses().size());
    // Joining with '|' puts order and count into one comparable string. An empty list renders as
    // an empty string.
    if (accessor == "activeAnnouncements")
        return c.activeAnnouncements().join('|');
    if (accessor == "mediaNames")
        return c.mediaNames().join('|');
    // qFatal aborts the run. A misspelled accessor in a table row therefore stops loudly instead
    // of passing by comparing two empty strings.
    qFatal("unknown accessor %s", qPrintable(accessor));
}

// Only the time of day matters to inRest. The date is fixed so every row reads the same day, and
// the QDateTime is in local time.
QDateTime localAt(int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 3, 14), QTime(h, m, s, ms));
}

} // namespace

// A Qt Test class: QTest runs each private slot as a test in declaration order. For a slot that
// has a matching *_data slot, QTest runs the data slot first to build the rows.
class TestMasjidConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultKeyOrder();
    void defaultValues();
    void defaultVersesByteExact();
    void defaultsIndependent();
    void nameOnlyDocument();
    void mergeKeyOrder();
    void mergeNullKeepsNull();
    void mergeNonObjectIsEmpty();
    void partialIqamah();
    void accessors_data();
    void accessors();
    void toInt_data();
    void toInt();
    void toIntNonFinite();
    void hm_data();
    void hm();
    void inRest_data();
    void inRest();
    void announcementsAndVerses();
    void slidesLists();
    void safeName_data();
    void safeName();
    void mediaNamesExample();
    void loadNothingStored();
    void loadDamaged_data();
    void loadDamaged();
    void loadLoneSurrogate();
    void saveLoadRoundTrip();
    void saveFailure();
    void mediaDir();
};

// Checks the order of the top-level keys and of the nested rest, iqamah and petugas objects. Both
// defaultDocument() and defaults() are checked, so the two must agree.
void TestMasjidConfig::defaultKeyOrder()
{
    QCOMPARE(keysOf(MasjidConfig::defaultDocument()), kDefaultKeys);
    QCOMPARE(keysOf(MasjidConfig::defaults().data()), kDefaultKeys);
    QCOMPARE(keysOf(MasjidConfig::defaultDocument()["rest"]), (QStringList{"enabled", "start", "end"}));
    QCOMPARE(keysOf(MasjidConfig::defaultDocument()["iqamah"]),
             (QStringList{"subuh", "zohor", "asar", "maghrib", "isyak"}));
    QCOMPARE(keysOf(MasjidConfig::defaultDocument()["petugas"]),
             (QStringList{"khatib", "imam", "bilal", "imamBertugas"}));
}

// Pins every value the defaults give through the accessors. The null media entries read as absent
// optionals, not as empty strings.
void TestMasjidConfig::defaultValues()
{
    const MasjidConfig c = MasjidConfig::defaults();
    QCOMPARE(c.version(), 1);
    QCOMPARE(c.name(), QStringLiteral("Masjid [Nama Masjid]"));
    QCOMPARE(c.locationText(), QString());
    QCOMPARE(c.tabung(), QString());
    QVERIFY(!c.logo());
    QVERIFY(!c.qr());
    QVERIFY(!c.azanAudio());
    QVERIFY(c.data()["logo"].is_null());
    // This is also the value the accent accessor falls back to whenever the stored accent cannot
    // be read, as the accessor rows show.
    QCOMPARE(c.accentValue(), 0xFFE8C77Au);
    QCOMPARE(c.iqamah("subuh"), 15);
    QCOMPARE(c.iqamah("zohor"), 10);
    QCOMPARE(c.iqamah("asar"), 10);
    QCOMPARE(c.iqamah("maghrib"), 7);
    QCOMPARE(c.iqamah("isyak"), 10);
    // A prayer name not in the iqamah object gets 10. This is the same fallback used when the
    // stored delay is unreadable.
    QCOMPARE(c.iqamah("unknown"), 10);
    QCOMPARE(c.solatMinutes(), 10);
    QCOMPARE(c.khutbahMinutes(), 30);
    QCOMPARE(c.jumaatSolatMinutes(), 15);
    // Known and unknown duty names alike read as an empty string when no name is stored.
    for (const char *k : {"khatib", "imam", "bilal", "imamBertugas", "other"})
        QCOMPARE(c.petugas(k), QString());
    QCOMPARE(c.activeAnnouncements(),
             QStringList{QStringLiteral("Selamat datang. Sila senyapkan telefon bimbit di dalam masjid.")});
    QVERIFY(c.slides().empty());
    // All six default verses carry "active": true, so all six are returned.
    QCOMPARE(c.activeVerses().size(), std::size_t(6));
    QCOMPARE(c.slideSeconds(), 10);
    QVERIFY(c.beep());
    QVERIFY(!c.restEnabled());
    QVERIFY(c.puasaReminder());
    QVERIFY(c.jawi());
    QVERIFY(c.mediaNames().isEmpty());
    // Compared as text, so the rest object must keep the order enabled, start, end as well as
    // these values.
    QCOMPARE(jtext(c.data()["rest"]), jtext(doc(R"({"enabled": false, "start": "23:30", "end": "04:30"})")));
}

// Checks the default verses against bytes written as escapes, so an error in the source text
// cannot repeat itself in the check.
void TestMasjidConfig::defaultVersesByteExact()
{
    const ordered_json verses = MasjidConfig::defaultDocument()["verses"];
    // The default list must hold exactly as many verses as the expected table, six.
    QCOMPARE(verses.size(), std::size(kExpectedVerses));
    for (std::size_t i = 0; i < verses.size(); ++i) {
        const ordered_json &v = verses[i];
        QCOMPARE(keysOf(v), (QStringList{"ar", "ms", "ref", "active"}));
        QCOMPARE(v["ref"].get<std::string>(), std::string(kExpectedVerses[i].ref));
        // Comparing raw bytes rather than QStrings makes any change to the stored bytes, even one
        // that renders the same, fail the test.
        QCOMPARE(QByteArray::fromStdString(v["ar"].get<std::string>()), QByteArray(kExpectedVerses[i].arUtf8));
        QVERIFY(v["active"] == true);
        QVERIFY(!v["ms"].get<std::string>().empty());
    }
    // The clause signs, one space on each side.
    QVERIFY(qs(verses[1]["ar"].get<std::string>()).contains(QStringLiteral(" \u06DA ")));
    QVERIFY(qs(verses[5]["ar"].get<std::string>()).contains(QStringLiteral(" \u06DD ")));
    QCOMPARE(verses[0]["ms"].get<std::string>(),
             std::string("Dirikanlah solat, tunaikanlah zakat dan rukuklah bersama orang yang rukuk."));
}

// Changing one returned document must leave the next call untouched. This shows each call builds a
// fresh document rather than handing out shared state.
void TestMasjidConfig::defaultsIndependent()
{
    ordered_json first = MasjidConfig::defaultDocument();
    first["verses"].clear();
    first["iqamah"]["subuh"] = 1;
    first["announcements"].push_back(ordered_json{{"text", "x"}});
    first["rest"]["enabled"] = true;
    const ordered_json second = MasjidConfig::defaultDocument();
    QCOMPARE(second["verses"].size(), std::size_t(6));
    QVERIFY(second["iqamah"]["subuh"] == 15);
    QCOMPARE(second["announcements"].size(), std::size_t(1));
    QVERIFY(second["rest"]["enabled"] == false);
    // defaults() must wrap exactly the same document text as defaultDocument().
    QCOMPARE(jtext(MasjidConfig::defaults().data()), jtext(second));
}

// Loads through the store a document that holds only a name. Every other key comes from the
// defaults, and the name keeps its default position as the second key.
void TestMasjidConfig::nameOnlyDocument()
{
    MemoryStore store;
    QVERIFY(store.write(MasjidConfig::kStoreKey, QStringLiteral(R"({"name":"Surau Al-Ikhlas"})")));
    const MasjidConfig c = MasjidConfig::load(store);
    QCOMPARE(c.name(), QStringLiteral("Surau Al-Ikhlas"));
    QCOMPARE(c.activeVerses().size(), std::size_t(6));
    QCOMPARE(c.activeAnnouncements().size(), 1);
    QVERIFY(!c.restEnabled());
    QCOMPARE(c.accentValue(), 0xFFE8C77Au);
    ordered_json expected = MasjidConfig::defaultDocument();
    expected["name"] = "Surau Al-Ikhlas";
    QCOMPARE(jtext(c.data()), jtext(expected));
}

// Stored values override the defaults, but the default keys keep the default order whatever the
// input order. Unknown keys follow in input order: zExtra comes before aExtra even though it sorts
// later alphabetically.
void TestMasjidConfig::mergeKeyOrder()
{
    const MasjidConfig c = configOf(R"({"zExtra": 1, "jawi": false, "aExtra": [1], "name": "X", "version": 4})");
    QStringList expected = kDefaultKeys;
    expected << "zExtra" << "aExtra";
    QCOMPARE(keysOf(c.data()), expected);
    QVERIFY(c.data()["jawi"] == false);
    QCOMPARE(c.name(), QStringLiteral("X"));
    QCOMPARE(c.version(), 4);
    QVERIFY(c.data()["aExtra"] == ordered_json::array({1}));
    // The dumped text follows the same order.
    const std::string text = dumpJson(c.data());
    // The search strings have no space after the colon, so this also expects dumpJson to write
    // compact text.
    QVERIFY(text.find("\"version\":4") < text.find("\"name\":\"X\""));
    QVERIFY(text.find("\"jawi\":false") < text.find("\"zExtra\""));
    QVERIFY(text.find("\"zExtra\"") < text.find("\"aExtra\""));
}

// An explicit null replaces the default in the merged data, yet each accessor treats it as
// missing. The name becomes an empty string, the version 1, the accent the default value, and beep
// stays on.
void TestMasjidConfig::mergeNullKeepsNull()
{
    const MasjidConfig c = configOf(R"({"name": null, "version": null, "accent": null, "beep": null})");
    QVERIFY(c.data()["name"].is_null());
    QCOMPARE(c.name(), QString());
    QCOMPARE(c.version(), 1);
    QCOMPARE(c.accentValue(), 0xFFE8C77Au);
    QVERIFY(c.beep());
}

// Any top-level value that is not an object, null included, is dropped whole. The result is
// exactly the default document.
void TestMasjidConfig::mergeNonObjectIsEmpty()
{
    for (const char *text : {"[1,2]", "\"text\"", "3", "null", "true"})
        QCOMPARE(jtext(MasjidConfig(doc(text)).data()), jtext(MasjidConfig::defaultDocument()));
}

// The merge works only on top-level keys, so a partial nested object replaces the default object
// whole. Missing entries then fall back to the accessor defaults, not to the default document's
// entries.
void TestMasjidConfig::partialIqamah()
{
    const MasjidConfig c = configOf(R"({"iqamah": {"subuh": 20}})");
    QCOMPARE(c.iqamah("subuh"), 20);
    QCOMPARE(c.iqamah("maghrib"), 10); // not the default 7: the object was replaced whole
    QCOMPARE(c.iqamah("zohor"), 10);
    QCOMPARE(jtext(c.data()["iqamah"]), jtext(doc(R"({"subuh": 20})")));

    const MasjidConfig p = configOf(R"({"petugas": {"imam": "Ustaz Ali"}, "rest": {"enabled": true}})");
    QCOMPARE(p.petugas("imam"), QStringLiteral("Ustaz Ali"));
    QCOMPARE(p.petugas("khatib"), QString());
    QVERIFY(p.restEnabled());
    QVERIFY(p.inRest(localAt(23, 30))); // start and end fall back to 23:30 and 04:30
    // The end of the rest window is exclusive: 04:30 itself is outside it.
    QVERIFY(!p.inRest(localAt(4, 30)));
}

// Each row gives a JSON document, an accessor name understood by render, and the text render
// should produce for it.
void TestMasjidConfig::accessors_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<QString>("expected");

    // The tag names the row in test output; it must be unique within the table.
    auto row = [](const char *tag, const char *d, const char *accessor, const QString &expected) {
        QTest::newRow(tag) << QByteArray(d) << QString::fromLatin1(accessor) << expected;
    };
    // Iqamah delays: clamps and numeric texts.
    row("iqamah 75", R"({"iqamah":{"subuh":75}})", "iqamah.subuh", "60");
    row("iqamah -5", R"({"iqamah":{"subuh":-5}})", "iqamah.subuh", "0");
    row("iqamah text 12", R"({"iqamah":{"subuh":"12"}})", "iqamah.subuh", "12");
    row("iqamah text abc", R"({"iqamah":{"subuh":"abc"}})", "iqamah.subuh", "10");
    row("iqamah 15.9", R"({"iqamah":{"subuh":15.9}})", "iqamah.subuh", "15");
    row("iqamah text 15 min", R"({"iqamah":{"subuh":"15 min"}})", "iqamah.subuh", "10");
    row("iqamah null", R"({"iqamah":{"subuh":null}})", "iqamah.subuh", "10");
    row("iqamah true", R"({"iqamah":{"subuh":true}})", "iqamah.subuh", "10");
    // 1e300 first saturates to the largest int, then clamps to 60.
    row("iqamah 1e300", R"({"iqamah":{"subuh":1e300}})", "iqamah.subuh", "60");
    row("iqamah -0.9", R"({"iqamah":{"subuh":-0.9}})", "iqamah.subuh", "0");
    row("iqamah 0", R"({"iqamah":{"subuh":0}})", "iqamah.subuh", "0");
    row("iqamah 60", R"({"iqamah":{"subuh":60}})", "iqamah.subuh", "60");
    // slideSeconds
    row("slideSeconds 1", R"({"slideSeconds":1})", "slideSeconds", "3");
    row("slideSeconds 600", R"({"slideSeconds":600})", "slideSeconds", "120");
    row("slideSeconds 7.8", R"({"slideSeconds":7.8})", "slideSeconds", "7");
    row("slideSeconds text 20", R"({"slideSeconds":"20"})", "slideSeconds", "20");
    row("slideSeconds null", R"({"slideSeconds":null})", "slideSeconds", "10");
    row("slideSeconds 3", R"({"slideSeconds":3})", "slideSeconds", "3");
    row("slideSeconds 120", R"({"slideSeconds":120})", "slideSeconds", "120");
    // Phase durations.
    row("solatMinutes 61", R"({"solatMinutes":61})", "solatMinutes", "60");
    row("solatMinutes -1", R"({"solatMinutes":-1})", "solatMinutes", "0");
    row("solatMinutes text", R"({"solatMinutes":"x"})", "solatMinutes", "10");
    row("khutbahMinutes 91", R"({"khutbahMinutes":91})", "khutbahMinutes", "90");
    row("khutbahMinutes 90", R"({"khutbahMinutes":90})", "khutbahMinutes", "90");
    row("khutbahMinutes null", R"({"khutbahMinutes":null})", "khutbahMinutes", "30");
    row("jumaatSolatMinutes 100", R"({"jumaatSolatMinutes":100})", "jumaatSolatMinutes", "60");
    row("jumaatSolatMinutes object", R"({"jumaatSolatMinutes":{}})", "jumaatSolatMinutes", "15");
    // Accent colour.
    row("accent #123456", R"({"accent":"#123456"})", "accent", "0xFF123456");
    row("accent zzzzzz", R"({"accent":"zzzzzz"})", "accent", "0xFFE8C77A");
    row("accent null", R"({"accent":null})", "accent", "0xFFE8C77A");
    row("accent #1B5E20", R"({"accent":"#1B5E20"})", "accent", "0xFF1B5E20");
    row("accent #801B5E20", R"({"accent":"#801B5E20"})", "accent", "0x801B5E20");
    row("accent #FFF", R"({"accent":"#FFF"})", "accent", "0x00000FFF");
    row("accent lower case", R"({"accent":"#1b5e20"})", "accent", "0xFF1B5E20");
    row("accent no hash", R"({"accent":"1B5E20"})", "accent", "0xFF1B5E20");
    row("accent hashes inside", R"({"accent":"#12#34#56"})", "accent", "0xFF123456");
    row("accent only hash", R"({"accent":"#"})", "accent", "0xFFE8C77A");
    row("accent empty", R"({"accent":""})", "accent", "0xFFE8C77A");
    row("accent 9 digits", R"({"accent":"#123456789"})", "accent", "0xFFE8C77A");
    row("accent 0x prefix", R"({"accent":"0x123456"})", "accent", "0xFFE8C77A");
    row("accent sign", R"({"accent":"+1234567"})", "accent", "0xFFE8C77A");
    row("accent blank", R"({"accent":" 123456"})", "accent", "0xFFE8C77A");
    row("accent non-ASCII", R"({"accent":"#12345\u0661"})", "accent", "0xFFE8C77A");
    // Switches.
    row("beep absent is on", R"({"beep":null})", "beep", "true");
    row("beep false", R"({"beep":false})", "beep", "false");
    row("beep text false is on", R"({"beep":"false"})", "beep", "true");
    row("beep 0 is on", R"({"beep":0})", "beep", "true");
    row("puasaReminder false", R"({"puasaReminder":false})", "puasaReminder", "false");
    row("jawi false", R"({"jawi":false})", "jawi", "false");
    row("jawi null", R"({"jawi":null})", "jawi", "true");
    row("rest enabled text true", R"({"rest":{"enabled":"true"}})", "restEnabled", "false");
    row("rest enabled true", R"({"rest":{"enabled":true}})", "restEnabled", "true");
    row("rest enabled 1", R"({"rest":{"enabled":1}})", "restEnabled", "false");
    row("rest null", R"({"rest":null})", "restEnabled", "false");
    row("rest list", R"({"rest":[true]})", "restEnabled", "false");
    // Wrong-typed values read like missing ones.
    row("name number", R"({"name":5})", "name", "");
    row("name object", R"({"name":{"a":"b"}})", "name", "");
    row("locationText list", R"({"locationText":["x"]})", "locationText", "");
    row("locationText text", R"({"locationText":"Shah Alam"})", "locationText", "Shah Alam");
    row("tabung bool", R"({"tabung":true})", "tabung", "");
    row("tabung text", R"({"tabung":"RM 1,234.50"})", "tabung", "RM 1,234.50");
    // The version follows the toInt rules, with 1 as the fallback.
    row("version text 7", R"({"version":"7"})", "version", "7");
    row("version text abc", R"({"version":"abc"})", "version", "1");
    row("version 3.9", R"({"version":3.9})", "version", "3");
    row("version null", R"({"version":null})", "version", "1");
    row("version list", R"({"version":[2]})", "version", "1");
    row("version bool", R"({"version":true})", "version", "1");
    // A list value that is not an array yields an empty list, or an empty joined string for
    // announcements.
    row("slides object", R"({"slides":{"type":"image"}})", "slides", "0");
    row("slides text", R"({"slides":"x"})", "slides", "0");
    row("slides null", R"({"slides":null})", "slides", "0");
    row("verses object", R"({"verses":{"ar":"x"}})", "activeVerses", "0");
    row("announcements text", R"({"announcements":"hello"})", "activeAnnouncements", "");
    row("accent number", R"({"accent":123456})", "accent", "0xFFE8C77A");
    row("accent list", R"({"accent":["#123456"]})", "accent", "0xFFE8C77A");
    // Duty names need petugas to be an object and the entry to be a string. Anything else reads as
    // empty.
    row("petugas text", R"({"petugas":"Ali"})", "petugas.imam", "");
    row("petugas list", R"({"petugas":["Ali"]})", "petugas.imam", "");
    row("petugas entry number", R"({"petugas":{"imam":7}})", "petugas.imam", "");
    row("petugas entry null", R"({"petugas":{"imam":null}})", "petugas.imam", "");
    row("petugas entry text", R"({"petugas":{"imam":"Ustaz Ali"}})", "petugas.imam", "Ustaz Ali");
    row("iqamah list", R"({"iqamah":[20]})", "iqamah.subuh", "10");
    row("iqamah text", R"({"iqamah":"20"})", "iqamah.subuh", "10");
    // Media accessors return any string exactly as stored, empty or unsafe included; filtering
    // happens only in mediaNames. A value of any other type reads as absent.
    row("logo text", R"({"logo":"logo.png"})", "logo", "text:logo.png");
    row("logo unsafe text kept", R"({"logo":"../x"})", "logo", "text:../x");
    row("logo empty text", R"({"logo":""})", "logo", "text:");
    row("logo number", R"({"logo":5})", "logo", "none");
    row("qr object", R"({"qr":{}})", "qr", "none");
    row("azanAudio text", R"({"azanAudio":"azan.mp3"})", "azanAudio", "text:azan.mp3");
    row("azanAudio bool", R"({"azanAudio":false})", "azanAudio", "none");
}

// Parses each row's document and builds the config directly, so only the merge and the accessor
// are exercised.
void TestMasjidConfig::accessors()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, accessor);
    QFETCH(QString, expected);
    const MasjidConfig c(ordered_json::parse(document.toStdString()));
    QCOMPARE(render(c, accessor), expected);
}

// toInt is called with -1 as the fallback. Numbers are cut toward zero and saturate to the int
// range. Texts need an optional sign followed by ASCII digits only, with no blanks or fraction,
// and must fit in an int, otherwise they give the fallback. For example, "2147483648" gives -1,
// but the number 9000000000 gives int max.
void TestMasjidConfig::toInt_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    constexpr int imax = std::numeric_limits<int>::max();
    constexpr int imin = std::numeric_limits<int>::min();
    QTest::newRow("15") << QByteArray("15") << 15;
    QTest::newRow("15.9") << QByteArray("15.9") << 15;
    QTest::newRow("-15.9") << QByteArray("-15.9") << -15;
    QTest::newRow("text 15") << QByteArray("\"15\"") << 15;
    QTest::newRow("text -7") << QByteArray("\"-7\"") << -7;
    QTest::newRow("text +7") << QByteArray("\"+7\"") << 7;
    QTest::newRow("text 007") << QByteArray("\"007\"") << 7;
    QTest::newRow("text 15 min") << QByteArray("\"15 min\"") << -1;
    QTest::newRow("text 15.5") << QByteArray("\"15.5\"") << -1;
    QTest::newRow("text leading blank") << QByteArray("\" 15\"") << -1;
    QTest::newRow("text trailing blank") << QByteArray("\"15 \"") << -1;
    QTest::newRow("text empty") << QByteArray("\"\"") << -1;
    QTest::newRow("text sign only") << QByteArray("\"-\"") << -1;
    QTest::newRow("text Arabic-Indic digits") << QByteArray("\"\\u0661\\u0662\"") << -1;
    QTest::newRow("text int max") << QByteArray("\"2147483647\"") << imax;
    QTest::newRow("text int min") << QByteArray("\"-2147483648\"") << imin;
    QTest::newRow("text overflow") << QByteArray("\"2147483648\"") << -1;
    QTest::newRow("text huge") << QByteArray("\"99999999999999999999999\"") << -1;
    QTest::newRow("null") << QByteArray("null") << -1;
    QTest::newRow("true") << QByteArray("true") << -1;
    QTest::newRow("false") << QByteArray("false") << -1;
    QTest::newRow("list") << QByteArray("[15]") << -1;
    QTest::newRow("object") << QByteArray("{\"a\":15}") << -1;
    QTest::newRow("int64 big") << QByteArray("9000000000") << imax;
    QTest::newRow("int64 small") << QByteArray("-9000000000") << imin;
    QTest::newRow("uint64 max") << QByteArray("18446744073709551615") << imax;
    QTest::newRow("double huge") << QByteArray("1e300") << imax;
    QTest::newRow("double tiny") << QByteArray("-1e300") << imin;
    // -0.5 is cut toward zero to 0, not rounded down to -1.
    QTest::newRow("double -0.5") << QByteArray("-0.5") << 0;
}

void TestMasjidConfig::toInt()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QCOMPARE(MasjidConfig::toInt(ordered_json::parse(value.toStdString()), -1), expected);
}

// NaN gives the fallback, while infinities saturate like any other out-of-range number.
void TestMasjidConfig::toIntNonFinite()
{
    QCOMPARE(MasjidConfig::toInt(ordered_json(std::nan("")), 4), 4);
    QCOMPARE(MasjidConfig::toInt(ordered_json(std::numeric_limits<double>::infinity()), 4),
             std::numeric_limits<int>::max());
    QCOMPARE(MasjidConfig::toInt(ordered_json(-std::numeric_limits<double>::infinity()), 4),
             std::numeric_limits<int>::min());
    // Such a value in the document reads like any other number.
    ordered_json d = ordered_json::object();
    d["iqamah"] = ordered_json{{"subuh", std::nan("")}};
    d["slideSeconds"] = std::numeric_limits<double>::infinity();
    const MasjidConfig c(d);
    // NaN falls back to 10; infinity saturates to int max and then clamps to 120.
    QCOMPARE(c.iqamah("subuh"), 10);
    QCOMPARE(c.slideSeconds(), 120);
}

// hm reads "H:M" text as H*60+M. It needs exactly two colon-separated parts, each following
// toInt's text rules, and the result must fit in an int. Minutes are not limited to 59 and hours
// not to 23. For example, "7:5" gives 425, "0:90" gives 90, and "-1:30" gives -60+30 = -30.
void TestMasjidConfig::hm_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("23:30") << QByteArray("\"23:30\"") << 1410;
    QTest::newRow("04:30") << QByteArray("\"04:30\"") << 270;
    QTest::newRow("7:5") << QByteArray("\"7:5\"") << 425;
    QTest::newRow("24:00") << QByteArray("\"24:00\"") << 1440;
    QTest::newRow("0:0") << QByteArray("\"0:0\"") << 0;
    QTest::newRow("0:90") << QByteArray("\"0:90\"") << 90;
    QTest::newRow("-1:30") << QByteArray("\"-1:30\"") << -30;
    QTest::newRow("no colon") << QByteArray("\"2330\"") << -1;
    QTest::newRow("three parts") << QByteArray("\"1:2:3\"") << -1;
    QTest::newRow("empty hour") << QByteArray("\":30\"") << -1;
    QTest::newRow("empty minute") << QByteArray("\"23:\"") << -1;
    QTest::newRow("colon only") << QByteArray("\":\"") << -1;
    QTest::newRow("letters") << QByteArray("\"ab:cd\"") << -1;
    QTest::newRow("blank") << QByteArray("\" 7:05\"") << -1;
    QTest::newRow("decimal") << QByteArray("\"7.5:00\"") << -1;
    QTest::newRow("empty") << QByteArray("\"\"") << -1;
    // 99999999*60 does not fit in an int, so the fallback is returned.
    QTest::newRow("overflow") << QByteArray("\"99999999:0\"") << -1;
    QTest::newRow("part overflow") << QByteArray("\"1:99999999999\"") << -1;
    // Only text is accepted; a number, even the right count of minutes, gives the fallback.
    QTest::newRow("number") << QByteArray("1410") << -1;
    QTest::newRow("null") << QByteArray("null") << -1;
    QTest::newRow("list") << QByteArray("[23, 30]") << -1;
}

void TestMasjidConfig::hm()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QCOMPARE(MasjidConfig::hm(ordered_json::parse(value.toStdString()), -1), expected);
}

// The window includes its start and excludes its end, down to the millisecond. When the start is
// later than the end the window wraps past midnight, and equal times give no window. Unreadable
// start or end values fall back to 23:30 and 04:30. With start "24:00" (1440) and end 60, only
// times before 01:00 fall inside, so 23:59 is outside.
void TestMasjidConfig::inRest_data()
{
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("expected");
    const QByteArray night = R"({"enabled":true,"start":"23:30","end":"04:30"})";
    QTest::newRow("23:29:59.999") << night << QTime(23, 29, 59, 999) << false;
    QTest::newRow("23:30") << night << QTime(23, 30) << true;
    QTest::newRow("00:00") << night << QTime(0, 0) << true;
    QTest::newRow("04:29:59") << night << QTime(4, 29, 59) << true;
    QTest::newRow("04:30") << night << QTime(4, 30) << false;
    QTest::newRow("12:00") << night << QTime(12, 0) << false;
    const QByteArray early = R"({"enabled":true,"start":"01:00","end":"05:00"})";
    QTest::newRow("early 00:59") << early << QTime(0, 59, 59) << false;
    QTest::newRow("early 01:00") << early << QTime(1, 0) << true;
    QTest::newRow("early 04:59") << early << QTime(4, 59, 59) << true;
    QTest::newRow("early 05:00") << early << QTime(5, 0) << false;
    QTest::newRow("early 23:30") << early << QTime(23, 30) << false;
    const QByteArray equal = R"({"enabled":true,"start":"03:00","end":"03:00"})";
    QTest::newRow("equal 02:59") << equal << QTime(2, 59) << false;
    QTest::newRow("equal 03:00") << equal << QTime(3, 0) << false;
    QTest::newRow("equal 03:01") << equal << QTime(3, 1) << false;
    QTest::newRow("disabled") << QByteArray(R"({"enabled":false,"start":"23:30","end":"04:30"})") << QTime(0, 0)
                              << false;
    QTest::newRow("enabled text") << QByteArray(R"({"enabled":"true"})") << QTime(0, 0) << false;
    QTest::newRow("numbers fall back 23:30") << QByteArray(R"({"enabled":true,"start":1410,"end":false})")
                                             << QTime(23, 30) << true;
    QTest::newRow("numbers fall back 04:30") << QByteArray(R"({"enabled":true,"start":1410,"end":false})")
                                             << QTime(4, 30) << false;
    QTest::newRow("bad text falls back") << QByteArray(R"({"enabled":true,"start":"late","end":"4.30"})")
                                         << QTime(23, 30) << true;
    // An end of 1440 is never reached by any time of day, so the window runs until midnight.
    QTest::newRow("24:00 never reached") << QByteArray(R"({"enabled":true,"start":"22:00","end":"24:00"})")
                                         << QTime(23, 59) << true;
    QTest::newRow("24:00 start") << QByteArray(R"({"enabled":true,"start":"24:00","end":"01:00"})")
                                 << QTime(0, 30) << true;
    QTest::newRow("24:00 start, day") << QByteArray(R"({"enabled":true,"start":"24:00","end":"01:00"})")
                                      << QTime(23, 59) << false;
}

// Places the row's object under "rest" so only that key differs from the defaults.
void TestMasjidConfig::inRest()
{
    QFETCH(QByteArray, rest);
    QFETCH(QTime, time);
    QFETCH(bool, expected);
    ordered_json d = ordered_json::object();
    d["rest"] = ordered_json::parse(rest.toStdString());
    const MasjidConfig c(d);
    const QDateTime local(QDate(2024, 3, 14), time);
    QCOMPARE(c.inRest(local), expected);
    // The same instant given in UTC reads the local time of day.
    QCOMPARE(c.inRest(local.toUTC()), expected);
}

// Announcements are trimmed and dropped when empty. Only JSON false hides one, so the text "false"
// and null still show, and entries that are not objects or lack string text are skipped. A verse
// needs a non-empty string "ar", which is not trimmed, and is hidden only by JSON false, so 0
// still shows.
void TestMasjidConfig::announcementsAndVerses()
{
    const MasjidConfig c = configOf(R"({
        "announcements": [
            {"text": "   ", "active": true},
            {"text": "Hidden", "active": false},
            {"text": "  Kuliah Maghrib malam ini  "},
            "not an object",
            {"text": 5},
            {"active": true},
            {"text": "\tGotong-royong\n", "active": "false"},
            {"text": "Last", "active": null}
        ],
        "verses": [
            {"ar": "", "ms": "x", "ref": "empty", "active": true},
            {"ar": "A", "ref": "shown"},
            {"ar": "B", "ref": "inactive", "active": false},
            {"ar": 5, "ref": "number"},
            {"ref": "missing"},
            [1],
            {"ar": " ", "ref": "blank is not trimmed", "active": 0}
        ]
    })");
    QCOMPARE(c.activeAnnouncements(),
             (QStringList{"Kuliah Maghrib malam ini", "Gotong-royong", "Last"}));
    const auto verses = c.activeVerses();
    QCOMPARE(verses.size(), std::size_t(2));
    QVERIFY(verses[0]["ref"] == "shown");
    QVERIFY(verses[1]["ref"] == "blank is not trimmed");
}

// slides() keeps only object entries, four of six. activeSlides() then drops only those with JSON
// false, so "no" stays.
void TestMasjidConfig::slidesLists()
{
    const MasjidConfig c = configOf(R"({"slides": [
        {"type": "text", "title": "A"},
        7,
        {"type": "image", "image": "s1.jpg", "active": false},
        null,
        {"type": "kematian", "title": "C", "active": true},
        {"type": "text", "title": "D", "active": "no"}
    ]})");
    const auto all = c.slides();
    QCOMPARE(all.size(), std::size_t(4));
    QVERIFY(all[1]["image"] == "s1.jpg");
    const auto active = c.activeSlides();
    QCOMPARE(active.size(), std::size_t(3));
    QVERIFY(active[0]["title"] == "A");
    QVERIFY(active[1]["title"] == "C");
    QVERIFY(active[2]["title"] == "D");
    // The lists are copies.
    QCOMPARE(c.data()["slides"].size(), std::size_t(6));
}

// The rows accept names made of ASCII letters, digits, '.', '_' and '-', with dots allowed
// anywhere but first. They reject empty names, a leading dot, blanks, path separators, colons,
// control characters and any non-ASCII letter or digit.
void TestMasjidConfig::safeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("logo.png") << QStringLiteral("logo.png") << true;
    QTest::newRow("azan_1.mp3") << QStringLiteral("azan_1.mp3") << true;
    QTest::newRow("a-b.JPG") << QStringLiteral("a-b.JPG") << true;
    QTest::newRow("no extension") << QStringLiteral("README") << true;
    QTest::newRow("dots inside") << QStringLiteral("a..b") << true;
    QTest::newRow("trailing dot") << QStringLiteral("a.") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow(".hidden") << QStringLiteral(".hidden") << false;
    QTest::newRow(".") << QStringLiteral(".") << false;
    QTest::newRow("..") << QStringLiteral("..") << false;
    QTest::newRow("../x.png") << QStringLiteral("../x.png") << false;
    QTest::newRow("a b.png") << QStringLiteral("a b.png") << false;
    QTest::newRow("dir/x.png") << QStringLiteral("dir/x.png") << false;
    QTest::newRow("backslash") << QStringLiteral("dir\\x.png") << false;
    QTest::newRow("colon") << QStringLiteral("c:x.png") << false;
    QTest::newRow("accented e") << QStringLiteral("caf\u00e9.png") << false;
    QTest::newRow("fullwidth A") << QStringLiteral("\uFF21.png") << false;
    QTest::newRow("Arabic digit") << QStringLiteral("\u0661.png") << false;
    QTest::newRow("NUL") << QString(QChar(0)) + QStringLiteral("x") << false;
    QTest::newRow("trailing newline") << QStringLiteral("x.png\n") << false;
}

void TestMasjidConfig::safeName()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(MasjidConfig::safeName(name), safe);
}

// Media names are collected in the order logo, qr, azanAudio, then each slide's image. Only safe
// names are kept. Inactive slides and duplicates count, while slides that are not objects, images
// that are not strings, empty names and unsafe names are skipped.
void TestMasjidConfig::mediaNamesExample()
{
    const MasjidConfig c = configOf(R"({
        "logo": "logo.png", "qr": "../evil", "azanAudio": null,
        "slides": [{"type": "image", "image": "s1.jpg", "active": false}, {"type": "image", "image": "s1.jpg"}]
    })");
    QCOMPARE(c.mediaNames(), (QStringList{"logo.png", "s1.jpg", "s1.jpg"}));

    const MasjidConfig other = configOf(R"({
        "logo": "", "qr": "qr.png", "azanAudio": "azan.mp3",
        "slides": [{"image": 5}, {"image": ""}, {"image": ".x"}, {"title": "no image"}, "s9.jpg", {"image": "b.webp"}]
    })");
    QCOMPARE(other.mediaNames(), (QStringList{"qr.png", "azan.mp3", "b.webp"}));
}

// A missing key loads the defaults without writing anything back to the store.
void TestMasjidConfig::loadNothingStored()
{
    MemoryStore store;
    QCOMPARE(jtext(MasjidConfig::load(store).data()), jtext(MasjidConfig::defaultDocument()));
    QCOMPARE(store.writeCount, 0);
}

// Each stored text must make load fall back to the defaults: bad syntax, a top-level value that is
// not an object, trailing text, a comment, an unpaired surrogate escape, or nesting 200000 levels
// deep.
void TestMasjidConfig::loadDamaged_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("not JSON") << QStringLiteral("{not json");
    QTest::newRow("empty text") << QString();
    QTest::newRow("array") << QStringLiteral(R"([{"name":"X"}])");
    QTest::newRow("text") << QStringLiteral(R"("X")");
    QTest::newRow("number") << QStringLiteral("42");
    QTest::newRow("null") << QStringLiteral("null");
    QTest::newRow("trailing garbage") << QStringLiteral(R"({"name":"X"} x)");
    QTest::newRow("comment") << QStringLiteral(R"({"name":"X"} // c)");
    QTest::newRow("lone surrogate escape") << QStringLiteral(R"({"name":"\ud800"})");
    // Builds text 200000 levels deep, so loading must survive extreme nesting and still end up
    // with the defaults.
    QTest::newRow("deeply nested") << QStringLiteral(R"({"x":)") + QString(200000, u'[')
            + QString(200000, u']') + QStringLiteral("}");
}

// Load leaves the damaged text in the store. Save then writes the dumped defaults, and loading
// again gives the same defaults.
void TestMasjidConfig::loadDamaged()
{
    QFETCH(QString, stored);
    MemoryStore store;
    QVERIFY(store.write(MasjidConfig::kStoreKey, stored));
    const MasjidConfig c = MasjidConfig::load(store);
    QCOMPARE(jtext(c.data()), jtext(MasjidConfig::defaultDocument()));
    // The damaged text stays until the next save replaces it.
    QCOMPARE(store.read(MasjidConfig::kStoreKey), std::optional<QString>(stored));
    QVERIFY(c.save(store));
    QCOMPARE(store.read(MasjidConfig::kStoreKey), std::optional<QString>(qs(dumpJson(c.data()))));
    QCOMPARE(jtext(MasjidConfig::load(store).data()), jtext(MasjidConfig::defaultDocument()));
}

// Expects the unpaired surrogate to be gone from the loaded name while the letters around it stay,
// and the loaded document to have the default keys. Saving the result afterwards must succeed.
void TestMasjidConfig::loadLoneSurrogate()
{
    // A QString can hold what UTF-8 cannot; it must load without harm.
    MemoryStore store;
    const QString stored = QStringLiteral("{\"name\":\"a") + QChar(0xD800) + QStringLiteral("b\"}");
    QVERIFY(store.write(MasjidConfig::kStoreKey, stored));
    const MasjidConfig c = MasjidConfig::load(store);
    QCOMPARE(keysOf(c.data()), kDefaultKeys);
    QVERIFY(!c.name().contains(QChar(0xD800)));
    QVERIFY(c.name().startsWith(u'a'));
    QVERIFY(c.name().endsWith(u'b'));
    QVERIFY(c.save(store));
}

// Saves a document with unknown keys, nested key order and non-ASCII text, then loads it back and
// expects the same text and key order at every level.
void TestMasjidConfig::saveLoadRoundTrip()
{
    ordered_json input = ordered_json::object();
    input["zz"] = ordered_json{{"b", 1}, {"a", 2}};
    input["name"] = "Masjid Al-Hidayah";
    input["verses"] = ordered_json::array({ordered_json{{"ar", kExpectedVerses[5].arUtf8}, {"ref", "x"}}});
    input["aa"] = "\u00e9";
    input["version"] = 9;
    const MasjidConfig c(input);

    MemoryStore store;
    QString error;
    // On success the error holder stays empty.
    QVERIFY(c.save(store, &error));
    QVERIFY(error.isEmpty());
    // Reads the store under the literal key text, so the stored key name is pinned as well as
    // kStoreKey.
    const std::optional<QString> stored = store.read(QStringLiteral("masjid_config_v1"));
    QVERIFY(stored);
    // The Arabic travels as text, not as escapes.
    QVERIFY(stored->contains(QChar(0x06DD)));
    // The merge puts the default keys first, so version and name lead. zz and aa come last in
    // input order, with zz keeping its inner order b, a.
    QVERIFY(stored->startsWith(QStringLiteral(R"({"version":9,"name":"Masjid Al-Hidayah",)")));
    QVERIFY(stored->endsWith(QStringLiteral(R"("zz":{"b":1,"a":2},"aa":"é"})")));

    const MasjidConfig back = MasjidConfig::load(store);
    QCOMPARE(jtext(back.data()), jtext(c.data()));
    QCOMPARE(keysOf(back.data()), keysOf(c.data()));
    QCOMPARE(keysOf(back.data()["zz"]), (QStringList{"b", "a"}));
    QCOMPARE(jtext(back.data()), jtext(c.data()));
    QCOMPARE(QByteArray::fromStdString(back.data()["verses"][0]["ar"].get<std::string>()),
             QByteArray(kExpectedVerses[5].arUtf8));

    // The defaults survive the trip byte for byte, too.
    MemoryStore store2;
    QVERIFY(MasjidConfig::defaults().save(store2));
    const MasjidConfig defaultsBack = MasjidConfig::load(store2);
    for (std::size_t i = 0; i < std::size(kExpectedVerses); ++i) {
        QCOMPARE(QByteArray::fromStdString(defaultsBack.data()["verses"][i]["ar"].get<std::string>()),
                 QByteArray(kExpectedVerses[i].arUtf8));
    }
}

// failWrites makes every MemoryStore write fail. save must then return false and, when given a
// holder, fill in a non-empty error.
void TestMasjidConfig::saveFailure()
{
    MemoryStore store;
    store.failWrites = true;
    QString error;
    QVERIFY(!MasjidConfig::defaults().save(store, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!MasjidConfig::defaults().save(store)); // no error holder: still no crash
}

// mediaDir returns "<data>/media", creating it along with missing parent folders such as a/b. A
// second call and a trailing slash give the same path. An empty data path, or a file standing
// where the folder should go, gives an empty string.
void TestMasjidConfig::mediaDir()
{
    QCOMPARE(MasjidConfig::mediaDir(QString()), QString());

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString data = tmp.filePath("a/b");
    const QString media = MasjidConfig::mediaDir(data);
    QCOMPARE(media, data + "/media");
    QVERIFY(QFileInfo(media).isDir());
    QCOMPARE(MasjidConfig::mediaDir(data), media); // already there
    QCOMPARE(MasjidConfig::mediaDir(data + "/"), media);

    // A file where the folder should be.
    QFile blocker(tmp.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(MasjidConfig::mediaDir(tmp.filePath("file")), QString());
}

// Provides main() with a QCoreApplication instead of a GUI application, which is enough because
// these tests use no widgets.
QTEST_GUILESS_MAIN(TestMasjidConfig)
#include "tst_masjid_config.moc"
