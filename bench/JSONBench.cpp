// Parsing and writing API-shaped JSON with our parser and writer against RapidJSON (DOM), nlohmann::json,
// simdjson (DOM) and QJsonDocument, on the same deterministic payloads.
#include "core/foundation/JSONParser.h"
#include "core/foundation/JSONWriter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vantrop;

namespace {

// A small deterministic generator (xorshift), so every run measures the same bytes.
class Random {
public:
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<std::uint32_t>(m_state >> 16);
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    template <class T, size_t N> const T& pick(const T (&items)[N]) { return items[below(N)]; }

private:
    std::uint64_t m_state = 0x9E3779B97F4A7C15ULL;
};

const char* const englishWords[] = {"the",     "quick",     "answer", "because", "would",    "sentence", "grammar",
                                    "natural", "translate", "rather", "meeting", "tomorrow", "explain",  "example",
                                    "I",       "think",     "it's",   "better",  "to",       "say",      "this"};
const char* const nativePhrases[] = {"我认为这样说更自然",
                                     "明日の会議について",
                                     "Ça se dit plutôt comme ça",
                                     "más natural así",
                                     "좋은 아침입니다",
                                     "это звучит лучше",
                                     "🙂 ok",
                                     "naïve café résumé"};
const char* const kinds[] = {"word", "expression", "sentence", "grammar"};

std::string sentence(Random& random, int words)
{
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += ' ';
        text += random.pick(englishWords);
    }
    return text;
}

std::string uuid(Random& random)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08x-%04x-7%03x-%04x-%04x%08x", random.next(), random.below(0x10000),
                  random.below(0x1000), 0x8000 | random.below(0x4000), random.below(0x10000), random.next());
    return buffer;
}

// One saved entry as the API returns it.
std::string entry(Random& random)
{
    std::string s = "{\"id\":\"" + uuid(random) + "\",\"kind\":\"" + random.pick(kinds) + "\",\"text\":\"" +
                    sentence(random, 3 + int(random.below(12))) + "\",\"translation\":\"" + random.pick(nativePhrases) +
                    "\",\"note\":";
    s += random.below(3) == 0 ? "\"line one\\nline \\\"two\\\" \\u00e9\"" : "null";
    s += ",\"score\":" + std::to_string(random.below(100000) / 1000.0).substr(0, 6);
    s += ",\"count\":" + std::to_string(random.below(500));
    s += ",\"marked\":" + std::string(random.below(2) ? "true" : "false");
    s += ",\"createdAt\":\"2024-05-0" + std::to_string(1 + random.below(9)) + "T10:20:30.1234567+00:00\"";
    s += ",\"categories\":[{\"id\":\"" + uuid(random) + "\",\"path\":\"Travel/" + random.pick(nativePhrases) + "\"}]";
    s += ",\"examples\":[\"" + sentence(random, 8) + "\",\"" + sentence(random, 6) + "\"]}";
    return s;
}

// A response envelope whose data holds entries until the text reaches about `target` bytes.
QByteArray payload(size_t target)
{
    Random random;
    std::string items;
    const std::string head = "{\"isSuccess\":true,\"message\":\"\",\"code\":null,\"data\":{\"total\":";
    while (head.size() + items.size() + 60 < target) {
        if (!items.empty())
            items += ',';
        items += entry(random);
    }
    if (items.empty())
        items = "{\"id\":\"" + uuid(random) + "\",\"text\":\"" + sentence(random, 4) + "\"}";
    const std::string text = head + "123,\"page\":1,\"hasMore\":false,\"items\":[" + items + "]}}";
    return QByteArray::fromStdString(text);
}

struct Payload {
    const char* name;
    QByteArray bytes;
};

std::vector<Payload>& payloads()
{
    static std::vector<Payload> all{
        {"0.5KB", payload(500)}, {"3KB", payload(3000)}, {"10KB", payload(10000)}, {"1MB", payload(1 << 20)}};
    return all;
}

void setBytes(benchmark::State& state, const QByteArray& bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

// ---- parsing ----

void parseOurs(benchmark::State& state, const QByteArray* bytes)
{
    for (auto _ : state) {
        JSONValue value = JSONParser::parse(QByteArrayView(*bytes));
        benchmark::DoNotOptimize(value);
    }
    setBytes(state, *bytes);
}

void parseRapid(benchmark::State& state, const QByteArray* bytes)
{
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(bytes->constData(), static_cast<size_t>(bytes->size()));
        if (document.HasParseError())
            throw std::runtime_error("rapidjson parse error");
        benchmark::DoNotOptimize(document);
    }
    setBytes(state, *bytes);
}

void parseNlohmann(benchmark::State& state, const QByteArray* bytes)
{
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(bytes->constBegin(), bytes->constEnd());
        benchmark::DoNotOptimize(document);
    }
    setBytes(state, *bytes);
}

void parseSimd(benchmark::State& state, const QByteArray* bytes)
{
    const simdjson::padded_string padded(bytes->constData(), static_cast<size_t>(bytes->size()));
    simdjson::dom::parser parser; // reused, as simdjson is meant to be used
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS)
            throw std::runtime_error("simdjson parse error");
        benchmark::DoNotOptimize(root);
    }
    setBytes(state, *bytes);
}

void parseQt(benchmark::State& state, const QByteArray* bytes)
{
    for (auto _ : state) {
        QJsonParseError error;
        QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error("QJsonDocument parse error");
        benchmark::DoNotOptimize(document);
    }
    setBytes(state, *bytes);
}

// ---- writing (each library writes its own parse of the same payload) ----

void writeOurs(benchmark::State& state, const QByteArray* bytes)
{
    const JSONValue value = JSONParser::parse(QByteArrayView(*bytes));
    for (auto _ : state) {
        QByteArray out;
        JSONWriter::write(value, out);
        benchmark::DoNotOptimize(out);
    }
    setBytes(state, *bytes);
}

void writeRapid(benchmark::State& state, const QByteArray* bytes)
{
    rapidjson::Document document;
    document.Parse(bytes->constData(), static_cast<size_t>(bytes->size()));
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    setBytes(state, *bytes);
}

void writeNlohmann(benchmark::State& state, const QByteArray* bytes)
{
    const nlohmann::json document = nlohmann::json::parse(bytes->constBegin(), bytes->constEnd());
    for (auto _ : state) {
        std::string out = document.dump();
        benchmark::DoNotOptimize(out);
    }
    setBytes(state, *bytes);
}

void writeSimd(benchmark::State& state, const QByteArray* bytes)
{
    const simdjson::padded_string padded(bytes->constData(), static_cast<size_t>(bytes->size()));
    simdjson::dom::parser parser;
    const simdjson::dom::element root = parser.parse(padded);
    for (auto _ : state) {
        std::string out = simdjson::to_string(root);
        benchmark::DoNotOptimize(out);
    }
    setBytes(state, *bytes);
}

void writeQt(benchmark::State& state, const QByteArray* bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    for (auto _ : state) {
        QByteArray out = document.toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(out);
    }
    setBytes(state, *bytes);
}

void registerAll()
{
    struct Library {
        const char* name;
        void (*parse)(benchmark::State&, const QByteArray*);
        void (*write)(benchmark::State&, const QByteArray*);
    };
    const Library libraries[] = {{"ours", parseOurs, writeOurs},
                                 {"rapidjson", parseRapid, writeRapid},
                                 {"nlohmann", parseNlohmann, writeNlohmann},
                                 {"simdjson", parseSimd, writeSimd},
                                 {"qjson", parseQt, writeQt}};
    for (const char* operation : {"parse", "write"}) {
        for (const Payload& p : payloads()) {
            for (const Library& library : libraries) {
                const std::string name = std::string(operation) + "/" + p.name + "/" + library.name;
                auto* function = std::string(operation) == "parse" ? library.parse : library.write;
                benchmark::RegisterBenchmark(name.c_str(), function, &p.bytes);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const Payload& p : payloads())
        std::fprintf(stderr, "payload %s: %lld bytes\n", p.name, static_cast<long long>(p.bytes.size()));
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
