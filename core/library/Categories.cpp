/*
 * Reads the server's category JSON into records, orders it as a tree for display and sends the
 * category requests. The request coroutines at the end send through the API client and hand the
 * reply to the readers, which skip unreadable elements, so a malformed element costs only itself.
 * The rest works on values already read: flattening the tree into rows, building display texts,
 * merging and picking ids, and deciding whether a choice is offered. No state is kept between
 * calls.
 */
#include "core/library/Categories.h"

#include "core/foundation/L.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vantrop {

namespace {

const QString idKey = QStringLiteral("id");

// Mixes all 128 bits: Qt's qHash(QUuid) folds them so that ids differing only in a few places collide, which
// makes a crafted category list quadratic.
struct UuidHash {
    size_t operator()(const QUuid& id) const noexcept
    {
        // An RFC 4122 UUID is 16 bytes, which fill the two 64-bit halves exactly, so the copy
        // below stays within both buffers.
        quint64 halves[2];
        const QByteArray bytes = id.toRfc4122();
        std::memcpy(halves, bytes.constData(), sizeof halves);
        // The second half is shifted by a constant and by bits of the first before the XOR, so
        // swapping the halves or having them equal does not simply cancel out.
        quint64 mixed = halves[0] ^ (halves[1] + 0x9E3779B97F4A7C15ULL + (halves[0] << 6) + (halves[0] >> 2));
        // Each shift folds high bits into low ones and the multiplication carries low bits
        // upwards, so a difference anywhere in the id can reach the bits that select a bucket.
        mixed ^= mixed >> 33;
        mixed *= 0xFF51AFD7ED558CCDULL;
        mixed ^= mixed >> 33;
        return size_t(mixed);
    }
};

// Qt writes the hex digits in lower case; the braces are left off so that the id can stand as a
// plain path segment.
QString lowerId(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

JSONValue idArray(const QList<QUuid>& ids)
{
    JSONArray elements;
    elements.reserve(size_t(ids.size()));
    for (const QUuid& id : ids)
        elements.push_back(JSONValue::fromUUID(id));
    return JSONValue(std::move(elements));
}

// Only a readable id is required. An unreadable parent leaves parentId empty, which later puts the
// category at the top level; a name that is no string becomes empty, and an order that is no
// number becomes 0.
std::optional<Category> category(const JSONValue& element)
{
    if (!element.isObject())
        return std::nullopt;
    const OptionalRef<JSONValue> id = element.member(idKey);
    const std::optional<QUuid> uuid = id ? id->uuidValue() : std::nullopt;
    if (!uuid)
        return std::nullopt;
    Category result;
    result.id = *uuid;
    if (const OptionalRef<JSONValue> parent = element.member("parentId"))
        result.parentId = parent->uuidValue();
    if (const OptionalRef<JSONValue> name = element.member("name"))
        result.name = name->stringValue().value_or(QString());
    if (const OptionalRef<JSONValue> order = element.member("sortOrder"))
        result.sortOrder = order->numberValue().value_or(0);
    return result;
}

// Stricter than the category reader: a reference without a string path is dropped, since the path
// is what gets displayed and there is no default for it.
std::optional<CategoryRef> categoryRef(const JSONValue& element)
{
    if (!element.isObject())
        return std::nullopt;
    const OptionalRef<JSONValue> id = element.member(idKey);
    const std::optional<QUuid> uuid = id ? id->uuidValue() : std::nullopt;
    const OptionalRef<JSONValue> path = element.member("path");
    if (!uuid || !path || !path->isString())
        return std::nullopt;
    return CategoryRef{*uuid, *path->stringValue()};
}

} // namespace

QList<Category> Categories::list(const JSONValue& value)
{
    QList<Category> result;
    if (const OptionalRef<JSONArray> elements = value.arrayValue()) {
        for (const JSONValue& element : *elements) {
            if (std::optional<Category> read = category(element))
                result.append(std::move(*read));
        }
    }
    return result;
}

std::optional<QList<CategoryRef>> Categories::refs(const JSONValue& value)
{
    // No array at all gives none, while an array whose elements are all unreadable gives an empty
    // list, so callers can tell the two apart.
    const OptionalRef<JSONValue> member = value.member("categories");
    if (!member || !member->isArray())
        return std::nullopt;
    QList<CategoryRef> result;
    for (const JSONValue& element : *member->arrayValue()) {
        if (std::optional<CategoryRef> ref = categoryRef(element))
            result.append(std::move(*ref));
    }
    return result;
}

std::optional<CategorySuggestion> Categories::suggestion(const JSONValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const OptionalRef<JSONValue> entry = value.member("entryId");
    const std::optional<QUuid> entryId = entry ? entry->uuidValue() : std::nullopt;
    if (!entryId)
        return std::nullopt;
    CategorySuggestion result;
    result.entryId = *entryId;
    // Missing candidates do not void the suggestion: it keeps its entry id with an empty candidate
    // list, and noneFits is still read.
    if (const OptionalRef<JSONValue> candidates = value.member("candidates"); candidates && candidates->isArray()) {
        for (const JSONValue& candidate : *candidates->arrayValue()) {
            const OptionalRef<JSONValue> id = candidate.member("categoryId");
            if (const std::optional<QUuid> uuid = id ? id->uuidValue() : std::nullopt)
                result.candidates.append(*uuid);
        }
    }
    if (const OptionalRef<JSONValue> noneFits = value.member("noneFits"))
        result.noneFits = noneFits->boolValue().value_or(false);
    return result;
}

// Works in three passes: drop repeated ids, group the categories under their parents and sort each
// group, then walk the groups from the top level. The pointers used throughout refer to elements
// of the argument, which must stay unchanged until the rows are built.
QList<CategoryRow> Categories::rows(const QList<Category>& categories)
{
    // Step 1: the first category of each id.
    std::vector<const Category*> kept;
    // The set of ids must be complete before parents are looked up, because a child may be listed
    // ahead of its parent.
    std::unordered_map<QUuid, const Category*, UuidHash> byId;
    for (const Category& category : categories) {
        // emplace leaves an existing entry alone, so with ids 1, 2, 1 the third category is
        // dropped and the first keeps its name and parent.
        if (byId.emplace(category.id, &category).second)
            kept.push_back(&category);
    }

    // Step 2: children by parent; top level for no parent, a self-parent or an unknown parent.
    std::vector<const Category*> topLevel;
    std::unordered_map<QUuid, std::vector<const Category*>, UuidHash> children;
    for (const Category* category : kept) {
        // The test for a missing parent comes first because the other two dereference it. In a
        // cycle where A names B as parent and B names A, both parents are known and differ from
        // the child, so both land in children and the walk from the top level reaches neither.
        const bool top =
            !category->parentId || *category->parentId == category->id || !byId.contains(*category->parentId);
        if (top)
            topLevel.push_back(category);
        else
            children[*category->parentId].push_back(category);
    }

    QCollator collator{QLocale()};
    // A strict order over sortOrder, then name, then id. Orders 1 and 2 decide regardless of
    // names; with equal orders and names that collate alike, the id text decides, so siblings do
    // not depend on the order of the reply.
    const auto before = [&collator](const Category* a, const Category* b) {
        if (a->sortOrder != b->sortOrder)
            return a->sortOrder < b->sortOrder;
        if (const int names = collator.compare(a->name, b->name); names != 0)
            return names < 0;
        return a->id.toString(QUuid::WithoutBraces).toUpper() < b->id.toString(QUuid::WithoutBraces).toUpper();
    };
    std::stable_sort(topLevel.begin(), topLevel.end(), before);
    for (auto& [parent, siblings] : children)
        std::stable_sort(siblings.begin(), siblings.end(), before);

    // Depth first over an explicit stack, so deep server data cannot exhaust the call stack.
    struct Frame {
        // Points into topLevel or into a vector of children. Neither container is modified once
        // sorted, so the pointer holds for the whole walk.
        const std::vector<const Category*>* siblings;
        size_t next;
        QString prefix;
        int depth;
    };
    // For A at the top, B under A and C under B, the rows are A at depth 1 with path "A", B at
    // depth 2 with "A / B", and C at depth 3 with "A / B / C".
    QList<CategoryRow> rows;
    std::unordered_set<QUuid, UuidHash> visited;
    std::vector<Frame> stack{Frame{&topLevel, 0, QString(), 1}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // This sibling list is finished, so the walk goes on with the frame below, at the sibling
        // after the parent just completed.
        if (frame.next >= frame.siblings->size()) {
            stack.pop_back();
            continue;
        }
        // The position advances before a child frame is pushed, so that this frame resumes at the
        // next sibling rather than at the same category.
        const Category* category = (*frame.siblings)[frame.next++];
        if (!visited.insert(category->id).second)
            continue;
        // Path and depth are copied out of the frame first: pushing the child frame may reallocate
        // the stack and leave the reference dangling.
        const QString path = frame.prefix.isEmpty() ? category->name : frame.prefix + pathSeparator + category->name;
        const int depth = frame.depth;
        rows.append(CategoryRow{category->id, category->name, path, depth});
        if (const auto found = children.find(category->id); found != children.end() && !found->second.empty())
            stack.push_back(Frame{&found->second, 0, path, depth + 1}); // `frame` is not used after this
    }
    return rows;
}

QString Categories::displayPath(const QList<CategoryRef>& refs)
{
    if (refs.isEmpty())
        return L::text(QStringLiteral("categories.uncategorized"));
    QStringList paths;
    paths.reserve(refs.size());
    for (const CategoryRef& ref : refs)
        paths.append(ref.path);
    return paths.join(L::text(QStringLiteral("categories.separator")));
}

QString Categories::savedToastText(const QList<CategoryRef>& refs)
{
    return L::text(QStringLiteral("categories.toast.saved"), L::Args{{QStringLiteral("path"), displayPath(refs)}});
}

// Order is kept across both lists, and repeats within one list go too: [a, b, a] and [b, c] give
// [a, b, c].
QList<QUuid> Categories::mergeIds(const QList<QUuid>& first, const QList<QUuid>& second)
{
    QList<QUuid> merged;
    QSet<QUuid> seen;
    for (const QList<QUuid>* list : {&first, &second}) {
        for (const QUuid& id : *list) {
            if (!seen.contains(id)) {
                seen.insert(id);
                merged.append(id);
            }
        }
    }
    return merged;
}

QList<QUuid> Categories::pickCandidates(const QList<QUuid>& candidates, const QSet<QUuid>& known)
{
    QList<QUuid> picked;
    for (const QUuid& id : candidates) {
        // The limit is tested before each candidate, so unknown and repeated ids do not use up a
        // pick. With a limit of 3 and c unknown, [a, c, a, b, d, e] gives [a, b, d].
        if (picked.size() >= maxPicks)
            break;
        if (known.contains(id) && !picked.contains(id))
            picked.append(id);
    }
    return picked;
}

// The arguments are taken by value so that they live in the coroutine while it waits for the rows.
QCoro::Task<bool> Categories::shouldOfferChoice(QList<SavedEntry> entries, RowsSource rows)
{
    if (entries.isEmpty())
        co_return false;
    for (const SavedEntry& entry : entries) {
        if (!entry.categories.isEmpty())
            co_return true;
    }
    bool any = false;
    // The wait itself sits inside the try block, so an exception raised during the fetch is caught
    // as well as one raised when the source is called.
    try {
        const QList<CategoryRow> found = co_await rows();
        any = !found.isEmpty();
    } catch (...) {
        any = false; // no choice is offered when the rows cannot be had
    }
    co_return any;
}

QCoro::Task<QList<Category>> fetchCategories(ApiClient& api, std::stop_token stop)
{
    const JSONValue data = co_await api.send(HTTPMethod::get, QStringLiteral("/categories"), std::nullopt, true, stop);
    co_return Categories::list(data);
}

QCoro::Task<QList<CategoryRef>> setEntryCategories(ApiClient& api, QUuid entryId, QList<QUuid> categoryIds,
                                                   QString source, std::stop_token stop)
{
    const QString path = QStringLiteral("/entries/") + lowerId(entryId) + QStringLiteral("/categories");
    const JSONValue body = JSONValue::object(
        {{QStringLiteral("categoryIds"), idArray(categoryIds)}, {QStringLiteral("source"), std::move(source)}});
    const JSONValue data = co_await api.send(HTTPMethod::put, path, body, true, stop);
    // A reply without a categories array is not treated as a failure; a failed request leaves
    // through the exception from send instead.
    co_return Categories::refs(data).value_or(QList<CategoryRef>());
}

QCoro::Task<QList<CategorySuggestion>> suggestCategories(ApiClient& api, QList<QUuid> entryIds, std::stop_token stop)
{
    const JSONValue body = JSONValue::object({{QStringLiteral("entryIds"), idArray(entryIds)}});
    const JSONValue data = co_await api.send(HTTPMethod::post, QStringLiteral("/categories/suggest"), body, true, stop);
    // Elements without a readable entry id are skipped, so the result can be shorter than
    // entryIds. Match suggestions by their entryId, not by position.
    QList<CategorySuggestion> result;
    if (const OptionalRef<JSONArray> elements = data.arrayValue()) {
        for (const JSONValue& element : *elements) {
            if (std::optional<CategorySuggestion> suggestion = Categories::suggestion(element))
                result.append(std::move(*suggestion));
        }
    }
    co_return result;
}

} // namespace vantrop
