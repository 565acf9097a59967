/*
 * Holds, looks up, compares, hashes and prints JSON data. An object keeps its members in a vector
 * in insertion order; a side index, built once it is needed, holds the NFC forms of names that
 * differ from their spelling and, for larger objects, a hash table of positions in that vector.
 * Lookups and changes first reduce a name to its canonical form and then go through one search, so
 * two spellings of a name meet at the same member. Equality and hashing recurse through values and
 * objects in parallel and must keep agreeing: whatever compares equal has to hash equal. Text
 * output is left to the writer.
 */
#include "core/foundation/JSONValue.h"

#include "core/foundation/JSONText.h"
#include "core/foundation/JSONWriter.h"

#include <QHashFunctions>

#include <bit>
#include <cmath>

namespace vantrop {

namespace {

// Folds a value into a running hash. The shifts of the seed make the result depend on order, so a
// caller that wants order ignored has to combine its results another way, as hashMembers does.
size_t mix(size_t seed, size_t value) noexcept
{
    return seed ^ (value + size_t(0x9e3779b97f4a7c15ULL) + (seed << 6) + (seed >> 2));
}

// A member name in canonical form: a view of the name itself when it is ASCII, else its NFC form.
class CanonicalName {
public:
    // Picks the cheapest source for the view. UTF-16 ASCII text is viewed in place, so the
    // caller's characters must outlive this object; short 8-bit ASCII is widened into the inline
    // buffer; the rest is converted and normalized into an owned string.
    explicit CanonicalName(QAnyStringView name)
    {
        name.visit([this](auto view) {
            if constexpr (std::is_same_v<decltype(view), QStringView>) {
                if (json::isAscii(view)) {
                    m_view = view;
                } else {
                    m_owned = view.toString().normalized(QString::NormalizationForm_C);
                    m_view = m_owned;
                }
            } else {
                const auto* bytes = reinterpret_cast<const unsigned char*>(view.data());
                const qsizetype size = view.size();
                // A longer 8-bit name is not scanned at all: 65 ASCII bytes take the owned path,
                // which gives the same characters at the cost of an allocation.
                bool ascii = size <= qsizetype(std::size(m_buffer));
                for (qsizetype i = 0; ascii && i < size; ++i)
                    ascii = bytes[i] < 0x80;
                if (ascii) {
                    for (qsizetype i = 0; i < size; ++i)
                        m_buffer[i] = bytes[i];
                    m_view = QStringView(m_buffer, size);
                } else {
                    m_owned = view.toString().normalized(QString::NormalizationForm_C);
                    m_view = m_owned;
                }
            }
        });
    }
    // The view may point into this object's own buffer, so a member-wise copy would keep looking
    // at the source's memory.
    CanonicalName(const CanonicalName&) = delete;
    CanonicalName& operator=(const CanonicalName&) = delete;

    QStringView view() const noexcept { return m_view; }

private:
    char16_t m_buffer[64];
    QString m_owned;
    QStringView m_view;
};

// Both addSlot and find must use this same function and seed, or a stored name would be sought
// along the wrong probe path.
size_t nameHash(QStringView canonical) noexcept
{
    return ::qHash(canonical, QHashSeed::globalSeed());
}

} // namespace

// ---- JSONObject ----

struct JSONObject::Index {
    // Keeps the low 32 bits of the name's hash, so a probe can reject most other names without
    // comparing text.
    struct Slot {
        std::uint32_t hash;
        std::uint32_t entry; // entry index + 1; 0 marks an empty slot
    };
    // Runs parallel to the entries: each append adds one element here and each removal erases the
    // one at the same position.
    std::vector<QString> canonical; // per entry: the NFC form when it differs from the name, else a null text
    std::vector<Slot> slots;        // open addressing, power-of-two size; empty while the object is small
};

JSONObject::JSONObject() noexcept = default;

JSONObject::JSONObject(std::initializer_list<Entry> pairs)
{
    m_entries.reserve(pairs.size());
    for (const Entry& pair : pairs)
        insertOrAssign(QString(pair.first), JSONValue(pair.second), json::isAscii(pair.first));
}

JSONObject::JSONObject(std::vector<Entry> pairs)
{
    m_entries.reserve(pairs.size());
    for (Entry& pair : pairs) {
        const bool ascii = json::isAscii(pair.first);
        insertOrAssign(std::move(pair.first), std::move(pair.second), ascii);
    }
}

// The index can be copied as it stands because its slots hold entry positions, not pointers, and
// the copied entries have the same positions.
JSONObject::JSONObject(const JSONObject& other)
    : m_entries(other.m_entries), m_index(other.m_index ? std::make_unique<Index>(*other.m_index) : nullptr)
{}

JSONObject::JSONObject(JSONObject&& other) noexcept = default;

JSONObject& JSONObject::operator=(const JSONObject& other)
{
    if (this != &other) {
        // The source may be nested inside one of this object's own members, so it is copied in
        // full before the old members are released. If copying throws, this object is unchanged.
        JSONObject copy(other);
        *this = std::move(copy);
    }
    return *this;
}

JSONObject& JSONObject::operator=(JSONObject&& other) noexcept = default;
JSONObject::~JSONObject() = default;

// The view points into the entry or the index and goes stale when either is changed. The entry
// number must be in range.
QStringView JSONObject::canonicalName(size_t entry) const noexcept
{
    if (m_index && !m_index->canonical[entry].isNull())
        return m_index->canonical[entry];
    return m_entries[entry].first;
}

// Returns the entry's position or -1. The argument must already be canonical, since it is compared
// code unit by code unit with the stored canonical forms.
qsizetype JSONObject::find(QStringView canonical) const noexcept
{
    if (m_index && !m_index->slots.empty()) {
        const size_t hash = nameHash(canonical);
        const auto hash32 = static_cast<std::uint32_t>(hash);
        const size_t mask = m_index->slots.size() - 1;
        // Linear probing that wraps around through the mask. It ends because the table has at
        // least twice as many slots as entries, so an empty slot is always reached.
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Index::Slot& slot = m_index->slots[i];
            if (slot.entry == 0)
                return -1;
            if (slot.hash == hash32 && canonicalName(slot.entry - 1) == canonical)
                return slot.entry - 1;
        }
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (canonicalName(i) == canonical)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

// Enters one entry into the table without looking for duplicates or growing it. The caller must
// have made sure that the name is new and a slot is free.
void JSONObject::addSlot(size_t entry)
{
    const size_t hash = nameHash(canonicalName(entry));
    const size_t mask = m_index->slots.size() - 1;
    size_t i = hash & mask;
    while (m_index->slots[i].entry != 0)
        i = (i + 1) & mask;
    m_index->slots[i] = {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(entry + 1)};
}

// Needs an existing index. With 13 entries the table gets bit_ceil(26) = 32 slots; with 12 or
// fewer it stays empty, which sends find to the linear scan.
void JSONObject::rebuildSlots()
{
    m_index->slots.clear();
    if (m_entries.size() <= linearLimit)
        return;
    m_index->slots.assign(std::bit_ceil(m_entries.size() * 2), Index::Slot{0, 0});
    for (size_t i = 0; i < m_entries.size(); ++i)
        addSlot(i);
}

// Adds a member whose name the caller has already found to be absent. A null canonical text means
// the name is its own canonical form. The index appears with the first name that is not in NFC or
// with the 13th member, whichever comes first.
void JSONObject::append(QString&& name, QString&& canonical, JSONValue&& value)
{
    if (!canonical.isNull() && !m_index) {
        m_index = std::make_unique<Index>();
        // The earlier entries get null texts, as their names were canonical; the new entry's form
        // is pushed further down.
        m_index->canonical.resize(m_entries.size());
    }
    m_entries.emplace_back(std::move(name), std::move(value));
    if (!m_index) {
        if (m_entries.size() <= linearLimit)
            return;
        m_index = std::make_unique<Index>();
        // The new entry is already in the vector, hence one less; its own form follows in the
        // push_back.
        m_index->canonical.resize(m_entries.size() - 1);
    }
    m_index->canonical.push_back(std::move(canonical));
    if (m_entries.size() <= linearLimit)
        return;
    // Keeps the table at most half full. The 32 slots made for 13 entries last through 16; the
    // 17th needs 34, so the table is rebuilt with 64. The rebuild covers the new entry too.
    if (m_index->slots.size() < m_entries.size() * 2)
        rebuildSlots();
    else
        addSlot(m_entries.size() - 1);
}

// A known name has its value replaced and keeps its place and first spelling; a new one goes last.
// The flag is the caller's promise that the name is pure ASCII, which is its own NFC form and
// skips normalization. Without it, an e followed by a combining acute accent finds the member
// stored under the single precomposed letter.
void JSONObject::insertOrAssign(QString&& name, JSONValue&& value, bool ascii)
{
    if (ascii) {
        const qsizetype at = find(name);
        if (at >= 0)
            m_entries[static_cast<size_t>(at)].second = std::move(value);
        else
            append(std::move(name), QString(), std::move(value));
        return;
    }
    QString canonical = name.normalized(QString::NormalizationForm_C);
    const qsizetype at = find(canonical);
    if (at >= 0) {
        m_entries[static_cast<size_t>(at)].second = std::move(value);
        return;
    }
    // Stored as null so that the index does not hold a second copy of a name that is already
    // canonical.
    if (canonical == name)
        canonical = QString();
    append(std::move(name), std::move(canonical), std::move(value));
}

OptionalRef<JSONValue> JSONObject::value(QAnyStringView name) const
{
    if (m_entries.empty())
        return std::nullopt;
    const CanonicalName canonical(name);
    const qsizetype at = find(canonical.view());
    return at < 0 ? OptionalRef<JSONValue>() : OptionalRef<JSONValue>(&m_entries[static_cast<size_t>(at)].second);
}

bool JSONObject::contains(QAnyStringView name) const
{
    return value(name).has_value();
}

void JSONObject::setValue(std::optional<JSONValue> value, const QString& name)
{
    if (value) {
        insertOrAssign(QString(name), std::move(*value), json::isAscii(name));
        return;
    }
    // Removal of an absent name changes nothing.
    const CanonicalName canonical(name);
    const qsizetype at = find(canonical.view());
    if (at < 0)
        return;
    m_entries.erase(m_entries.begin() + at);
    if (m_index) {
        m_index->canonical.erase(m_index->canonical.begin() + at);
        // Erasing moves every later entry down by one, so the positions in the slots are out of
        // date. Clearing a single slot would also cut probe chains that run through it.
        rebuildSlots();
    }
}

QStringList JSONObject::keys() const
{
    QStringList names;
    names.reserve(size());
    for (const Entry& entry : m_entries)
        names.append(entry.first);
    return names;
}

// Names are unique within each object, so with equal sizes it is enough to find each member of
// this object in the other one.
bool JSONObject::operator==(const JSONObject& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const qsizetype at = other.find(canonicalName(i));
        if (at < 0 || !(m_entries[i].second == other.m_entries[static_cast<size_t>(at)].second))
            return false;
    }
    return true;
}

size_t JSONObject::hashMembers(size_t seed) const noexcept
{
    // XOR gives the same result in any order, and each member is hashed from the same seed rather
    // than from its predecessor's hash. This matches operator==, which ignores member order and
    // compares canonical names.
    size_t combined = 0;
    for (size_t i = 0; i < m_entries.size(); ++i)
        combined ^= mix(::qHash(canonicalName(i), seed), JSONValue::hashOf(m_entries[i].second, seed));
    return mix(seed, combined);
}

// ---- JSONValue ----

JSONValue::JSONValue() noexcept : m_value(nullptr) {}
JSONValue::JSONValue(std::nullptr_t) noexcept : m_value(nullptr) {}
JSONValue::JSONValue(bool flag) noexcept : m_value(flag) {}
JSONValue::JSONValue(double number) noexcept : m_value(number) {}
JSONValue::JSONValue(const QString& text) : m_value(std::in_place_type<Text>, text) {}
JSONValue::JSONValue(QString&& text) noexcept : m_value(std::in_place_type<Text>, std::move(text)) {}
JSONValue::JSONValue(const char* utf8) : m_value(std::in_place_type<Text>, QString::fromUtf8(utf8)) {}
JSONValue::JSONValue(QLatin1StringView text) : m_value(std::in_place_type<Text>, QString(text)) {}
JSONValue::JSONValue(QStringView text) : m_value(std::in_place_type<Text>, text.toString()) {}
JSONValue::JSONValue(const JSONArray& elements) : m_value(elements) {}
JSONValue::JSONValue(JSONArray&& elements) noexcept : m_value(std::move(elements)) {}
JSONValue::JSONValue(const JSONObject& object) : m_value(object) {}
JSONValue::JSONValue(JSONObject&& object) noexcept : m_value(std::move(object)) {}

// The caller vouches for the form. Text wrongly marked as NFC would make isEqual report a
// difference without normalizing.
JSONValue::JSONValue(QString&& text, TextForm form) noexcept : m_value(std::in_place_type<Text>, std::move(text), form)
{}

JSONValue::JSONValue(const JSONValue& other) = default;
JSONValue::JSONValue(JSONValue&& other) noexcept = default;

JSONValue& JSONValue::operator=(const JSONValue& other)
{
    if (this != &other) {
        JSONValue copy(other); // `other` may live inside this value
        *this = std::move(copy);
    }
    return *this;
}

JSONValue& JSONValue::operator=(JSONValue&& other) noexcept
{
    if (this != &other)
        m_value = std::move(other.m_value);
    return *this;
}

JSONValue::~JSONValue() = default;

static_assert(sizeof(JSONValue) <= 40, "a value is an object (32 bytes) and a tag");

JSONValue JSONValue::object(std::initializer_list<JSONObject::Entry> pairs)
{
    return JSONValue(JSONObject(pairs));
}

JSONValue JSONValue::object(std::vector<JSONObject::Entry> pairs)
{
    return JSONValue(JSONObject(std::move(pairs)));
}

JSONValue JSONValue::fromUUID(const QUuid& uuid)
{
    // Hexadecimal digits and hyphens are ASCII, so the NFC state is known without a check.
    return JSONValue(uuid.toString(QUuid::WithoutBraces).toLower(), formNFC);
}

JSONValue JSONValue::stringOrNull(const std::optional<QString>& text)
{
    return text ? JSONValue(*text) : JSONValue();
}

// A value that is not an object and an object without the name both give nothing, so lookups can
// be tried without checking the kind first.
OptionalRef<JSONValue> JSONValue::member(QAnyStringView name) const
{
    const JSONObject* object = std::get_if<JSONObject>(&m_value);
    return object ? object->value(name) : OptionalRef<JSONValue>();
}

std::optional<double> JSONValue::numberValue() const noexcept
{
    const double* number = std::get_if<double>(&m_value);
    return number ? std::optional<double>(*number) : std::nullopt;
}

std::optional<qint32> JSONValue::int32Value() const noexcept
{
    const double* number = std::get_if<double>(&m_value);
    // NaN fails the truncation test because it is unequal to itself; infinity passes that test and
    // fails the range. The range must hold before the cast, which is undefined for values that do
    // not fit. So 3.0 gives 3, while 3.5 and 2147483648 give nothing.
    if (!number || std::trunc(*number) != *number || !(*number >= -2147483648.0 && *number <= 2147483647.0))
        return std::nullopt;
    return static_cast<qint32>(*number);
}

std::optional<bool> JSONValue::boolValue() const noexcept
{
    const bool* flag = std::get_if<bool>(&m_value);
    return flag ? std::optional<bool>(*flag) : std::nullopt;
}

OptionalRef<JSONValue> JSONValue::element(qsizetype at) const noexcept
{
    const JSONArray* elements = std::get_if<JSONArray>(&m_value);
    if (!elements || at < 0 || static_cast<size_t>(at) >= elements->size())
        return std::nullopt;
    return OptionalRef<JSONValue>(&(*elements)[static_cast<size_t>(at)]);
}

// The length and each character are checked first because QUuid's own parser also accepts other
// spellings, such as the form in braces.
std::optional<QUuid> JSONValue::uuidValue() const
{
    const QString* text = stringValue().get();
    if (!text || text->size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = (*text)[i].unicode();
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hyphen ? c != '-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(*text);
}

// The value must hold a string. Threads that read the same value at once may both compute the
// state, but they store the same result and publish no other data through it, so relaxed ordering
// is enough.
bool JSONValue::textIsNFC() const
{
    const Text& box = *std::get_if<Text>(&m_value);
    std::uint8_t form = box.form.load(std::memory_order_relaxed);
    if (form == formUnknown) {
        const QString& text = box.text;
        form = json::isAscii(text) || text.normalized(QString::NormalizationForm_C) == text ? formNFC : formNotNFC;
        box.form.store(form, std::memory_order_relaxed);
    }
    return form == formNFC;
}

bool JSONValue::isEqual(const JSONValue& other) const
{
    // The variant's index is also the kind, so values of different kinds are unequal before any
    // content is read.
    if (m_value.index() != other.m_value.index())
        return false;
    switch (kind()) {
    case Kind::boolean:
        return *std::get_if<bool>(&m_value) == *std::get_if<bool>(&other.m_value);
    case Kind::number:
        // By IEEE rules 0 equals -0 and NaN differs from itself, so a value containing NaN is not
        // equal to its own copy.
        return *std::get_if<double>(&m_value) == *std::get_if<double>(&other.m_value);
    case Kind::string: {
        const QString& a = std::get_if<Text>(&m_value)->text;
        const QString& b = std::get_if<Text>(&other.m_value)->text;
        if (a == b)
            return true;
        // Two different texts that are both in NFC cannot be canonically equivalent, which spares
        // normalizing them. If either is not in NFC, the full comparison below decides.
        if (textIsNFC() && other.textIsNFC())
            return false;
        return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
    }
    case Kind::array:
        return *std::get_if<JSONArray>(&m_value) == *std::get_if<JSONArray>(&other.m_value);
    case Kind::object:
        return *std::get_if<JSONObject>(&m_value) == *std::get_if<JSONObject>(&other.m_value);
    case Kind::null:
        return true;
    }
    return false;
}

// Each kind mixes in its own number from 0 to 5, so that null, false, 0 and an empty text start
// from different seeds.
size_t JSONValue::hashOf(const JSONValue& value, size_t seed) noexcept
{
    switch (value.kind()) {
    case JSONValue::Kind::null:
        return mix(seed, 0);
    case JSONValue::Kind::boolean:
        return mix(mix(seed, 1), *value.boolValue() ? 1 : 0);
    case JSONValue::Kind::number: {
        double number = *value.numberValue();
        // The two zeros compare equal but differ in their bits, and the bits are what is hashed.
        if (number == 0)
            number = 0; // -0 hashes as 0
        return mix(mix(seed, 2), ::qHash(std::bit_cast<quint64>(number), 0));
    }
    case JSONValue::Kind::string: {
        const QString& text = *value.stringValue();
        const size_t start = mix(seed, 3);
        if (value.textIsNFC())
            return ::qHash(QStringView(text), start);
        // Hashes the normalized text so that canonically equivalent strings, which isEqual
        // accepts, get the same hash.
        return ::qHash(QStringView(text.normalized(QString::NormalizationForm_C)), start);
    }
    case JSONValue::Kind::array: {
        const JSONArray& elements = *value.arrayValue();
        // Each element's hash seeds the next, so [1,2] and [2,1] are hashed along different paths,
        // in line with the ordered comparison of arrays.
        size_t hash = mix(mix(seed, 4), elements.size());
        for (const JSONValue& element : elements)
            hash = hashOf(element, hash);
        return hash;
    }
    case JSONValue::Kind::object:
        return value.objectValue()->hashMembers(mix(seed, 5));
    }
    return seed;
}

QByteArray JSONValue::data() const
{
    QByteArray out;
    JSONWriter::write(*this, out);
    return out;
}

QString JSONValue::text() const
{
    return QString::fromUtf8(data());
}

// Gives 1500.0 as 1500, 0.5 as 0.5, 1e15 as 1e+15 and infinity as null.
QString JSONValue::numberText(double number)
{
    char buffer[json::numberBufferSize];
    const int length = json::formatNumber(number, buffer);
    // The length is passed along because the formatted characters have no terminating zero.
    return QString::fromLatin1(buffer, length);
}

} // namespace vantrop
