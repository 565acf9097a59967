// Parsing and writing API-shaped JSON with our parser and writer against RapidJSON (DOM), nlohmann::json,
// simdjson (DOM) and QJsonDocument, on the same deterministic payloads, timed two ways and compared with RapidJSON:
// - in one process, in interleaved blocks whose order rotates from block to block, each block's time set against
//   RapidJSON's in the same block (a shared machine is too noisy for runs of one library after another);
// - each library alone in a child process of its own (nothing of another library in its heap or caches), the
//   children taking turns block by block in rounds whose order rotates, each block set against RapidJSON's block of
//   the same round.
// Times are the thread's processor time; the tables give the medians and quartiles of the ratios. Every timed
// thread is pinned to one processor (the one the program starts on, unless --cpu says otherwise).
// Options: --blocks=N (interleaved blocks, default 21), --block-ms=M (time per library and block, default 15),
// --rounds=N (alone rounds, default 21), --parse-only, --size=NAME (one payload: 0.5KB, 3KB, 10KB or 1MB; the alone
// rounds default to 1MB), --interleaved or --alone (only that way), --cpu=N|auto|none (the processor to pin to),
// --child=OP/SIZE/LIBRARY (one library alone: prints the median of its blocks' seconds per iteration; with --serve
// it runs one block per byte on its input instead).
#include "bench/BenchRandom.h"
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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace vantrop;

namespace {

using bench::Random;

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

// ---- the contenders: each prepares what it may keep between iterations, then runs one iteration ----

// One timed operation on one payload; `run` performs a single iteration.
using Iteration = std::function<void()>;
using Prepare = Iteration (*)(const QByteArray& bytes);

Iteration parseOurs(const QByteArray& bytes)
{
    return [&bytes] {
        JSONValue value = JSONParser::parse(QByteArrayView(bytes)); // destroyed within the iteration
        benchmark::DoNotOptimize(value);
    };
}

Iteration parseRapid(const QByteArray& bytes)
{
    return [&bytes] {
        rapidjson::Document document;
        document.Parse(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (document.HasParseError())
            throw std::runtime_error("rapidjson parse error");
        benchmark::DoNotOptimize(document);
    };
}

Iteration parseNlohmann(const QByteArray& bytes)
{
    return [&bytes] {
        nlohmann::json document = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
        benchmark::DoNotOptimize(document);
    };
}

Iteration parseSimd(const QByteArray& bytes)
{
    auto padded = std::make_shared<simdjson::padded_string>(bytes.constData(), static_cast<size_t>(bytes.size()));
    auto parser = std::make_shared<simdjson::dom::parser>(); // reused, as simdjson is meant to be used
    return [padded, parser] {
        simdjson::dom::element root;
        if (parser->parse(*padded).get(root) != simdjson::SUCCESS)
            throw std::runtime_error("simdjson parse error");
        benchmark::DoNotOptimize(root);
    };
}

Iteration parseQt(const QByteArray& bytes)
{
    return [&bytes] {
        QJsonParseError error;
        QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error("QJsonDocument parse error");
        benchmark::DoNotOptimize(document);
    };
}

// Writing: each library writes its own parse of the same payload.

Iteration writeOurs(const QByteArray& bytes)
{
    auto value = std::make_shared<JSONValue>(JSONParser::parse(QByteArrayView(bytes)));
    return [value] {
        QByteArray out;
        JSONWriter::write(*value, out);
        benchmark::DoNotOptimize(out);
    };
}

Iteration writeRapid(const QByteArray& bytes)
{
    auto document = std::make_shared<rapidjson::Document>();
    document->Parse(bytes.constData(), static_cast<size_t>(bytes.size()));
    return [document] {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document->Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    };
}

Iteration writeNlohmann(const QByteArray& bytes)
{
    auto document = std::make_shared<nlohmann::json>(nlohmann::json::parse(bytes.constBegin(), bytes.constEnd()));
    return [document] {
        std::string out = document->dump();
        benchmark::DoNotOptimize(out);
    };
}

Iteration writeSimd(const QByteArray& bytes)
{
    auto padded = std::make_shared<simdjson::padded_string>(bytes.constData(), static_cast<size_t>(bytes.size()));
    auto parser = std::make_shared<simdjson::dom::parser>();
    auto root = std::make_shared<simdjson::dom::element>(parser->parse(*padded));
    return [padded, parser, root] {
        std::string out = simdjson::to_string(*root);
        benchmark::DoNotOptimize(out);
    };
}

Iteration writeQt(const QByteArray& bytes)
{
    auto document = std::make_shared<QJsonDocument>(QJsonDocument::fromJson(bytes));
    return [document] {
        QByteArray out = document->toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(out);
    };
}

struct Library {
    const char* name;
    Prepare parse;
    Prepare write;
};

// RapidJSON, the anchor, comes second so "ours" leads the table.
const Library libraries[] = {{"ours", parseOurs, writeOurs},
                             {"rapidjson", parseRapid, writeRapid},
                             {"nlohmann", parseNlohmann, writeNlohmann},
                             {"simdjson", parseSimd, writeSimd},
                             {"qjson", parseQt, writeQt}};
constexpr size_t libraryCount = std::size(libraries);
constexpr size_t anchor = 1;

// The thread's processor time: on a loaded machine the wall clock also counts the time spent waiting for a core.
struct Clock {
    using time_point = double;
    static double now() noexcept
    {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
    }
};

double secondsSince(Clock::time_point start)
{
    return Clock::now() - start;
}

// Iterations that take about `seconds`.
long calibrate(const Iteration& run, double seconds)
{
    long count = 1;
    for (;;) {
        const auto start = Clock::now();
        for (long i = 0; i < count; ++i)
            run();
        const double elapsed = secondsSince(start);
        if (elapsed >= seconds / 4 || count >= (1L << 30))
            return std::max(1L, static_cast<long>(double(count) * seconds / std::max(elapsed, 1e-9)));
        count *= 4;
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * double(values.size() - 1) + 0.5)];
}

struct Options {
    int blocks = 21;
    double blockSeconds = 0.015;
    int rounds = 21;
    int cpu = -1; // the processor every timed thread is pinned to, or -1
    bool parseOnly = false;
    bool interleaved = true;
    bool alone = true;
    std::string size; // only this payload when set
};

Prepare preparer(const Library& library, const std::string& operation)
{
    return operation == "parse" ? library.parse : library.write;
}

// Seconds per iteration of each block of `run`, after a warm-up and a calibration to about one block's time.
std::vector<double> timeBlocks(const Iteration& run, const Options& options)
{
    run();
    const long iterations = calibrate(run, options.blockSeconds);
    std::vector<double> times;
    for (int block = 0; block < options.blocks; ++block) {
        const auto start = Clock::now();
        for (long n = 0; n < iterations; ++n)
            run();
        times.push_back(secondsSince(start) / double(iterations));
    }
    return times;
}

void printRow(const char* operation, const Payload& payload, const char* library, double seconds,
              const std::vector<double>& ratios)
{
    std::printf("%-6s %-6s %-10s %12.2f %10.1f %8.2fx  [%5.2f .. %5.2f]\n", operation, payload.name, library,
                seconds * 1e6, double(payload.bytes.size()) / seconds / 1e6, median(ratios), quantile(ratios, 0.25),
                quantile(ratios, 0.75));
}

// The goal for our ratio to RapidJSON on this payload, or 0 when there is none.
double goal(const std::string& operation, const Payload& payload)
{
    if (std::strcmp(payload.name, "1MB") != 0)
        return 0;
    return operation == "parse" ? 2.0 : 1.0;
}

struct Verdict {
    std::string line;
    bool met;
};
std::vector<Verdict> verdicts;

void judge(const char* way, const std::string& operation, const Payload& payload, const std::vector<double>& ratios)
{
    const double limit = goal(operation, payload);
    if (limit == 0)
        return;
    const double ratio = median(ratios);
    char line[160];
    std::snprintf(line, sizeof line, "%s %s %s: ours %.2fx RapidJSON (quartiles %.2f .. %.2f), goal at most %.2fx",
                  operation.c_str(), payload.name, way, ratio, quantile(ratios, 0.25), quantile(ratios, 0.75), limit);
    verdicts.push_back({line, ratio <= limit});
}

// Times every library once per round by `time` (given the library's index), the order rotating from round to
// round, then prints each library's median time and its ratios to RapidJSON's time of the same round.
void rotate(int rounds, const std::function<double(size_t)>& time, const char* way, const char* operation,
            const Payload& payload)
{
    std::vector<std::vector<double>> perIteration(libraryCount); // seconds per iteration, per round
    std::vector<std::vector<double>> ratios(libraryCount);       // against the anchor in the same round
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> times(libraryCount);
        for (size_t k = 0; k < libraryCount; ++k) {
            const size_t i = (k + size_t(round)) % libraryCount;
            times[i] = time(i);
        }
        for (size_t i = 0; i < libraryCount; ++i) {
            perIteration[i].push_back(times[i]);
            ratios[i].push_back(times[i] / times[anchor]);
        }
    }
    for (size_t i = 0; i < libraryCount; ++i)
        printRow(operation, payload, libraries[i].name, median(perIteration[i]), ratios[i]);
    judge(way, operation, payload, ratios[0]);
    std::fflush(stdout);
}

// Times every library on one payload in interleaved blocks of one process.
void compare(const char* operation, const Payload& payload, const Options& options)
{
    std::vector<Iteration> runs;
    std::vector<long> iterations;
    for (const Library& library : libraries) {
        runs.push_back(preparer(library, operation)(payload.bytes));
        runs.back()(); // warm up
        iterations.push_back(calibrate(runs.back(), options.blockSeconds));
    }
    const auto block = [&](size_t i) {
        const auto start = Clock::now();
        for (long n = 0; n < iterations[i]; ++n)
            runs[i]();
        return secondsSince(start) / double(iterations[i]);
    };
    rotate(options.blocks, block, "interleaved", operation, payload);
}

// ---- each library alone, in a process of its own, the processes taking turns block by block ----
// The machine's speed drifts within a second (other virtual machines, frequency), so runs of one library after
// another are paired with a different machine; each child here waits for its turn, runs one block and reports it.

// In the child: prepares one library on one payload. With `serve`, runs one block for each byte read from the
// standard input (the first also warms up and calibrates) and writes its seconds per iteration; otherwise times
// the blocks of the options and prints the median.
int runChild(const std::string& spec, const Options& options, bool serve)
{
    const size_t first = spec.find('/');
    const size_t second = spec.find('/', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return 2;
    const std::string operation = spec.substr(0, first);
    const std::string size = spec.substr(first + 1, second - first - 1);
    const std::string name = spec.substr(second + 1);
    const auto payload =
        std::find_if(payloads().begin(), payloads().end(), [&](const Payload& p) { return p.name == size; });
    const auto library =
        std::find_if(std::begin(libraries), std::end(libraries), [&](const Library& l) { return l.name == name; });
    if (payload == payloads().end() || library == std::end(libraries) || (operation != "parse" && operation != "write"))
        return 2;
    const Iteration run = preparer(*library, operation)(payload->bytes);
    if (!serve) {
        std::printf("%.9g\n", median(timeBlocks(run, options)));
        return 0;
    }
    long iterations = 0;
    char request = 0;
    while (read(STDIN_FILENO, &request, 1) == 1) {
        if (iterations == 0) {
            run();
            iterations = calibrate(run, options.blockSeconds);
        }
        const auto start = Clock::now();
        for (long n = 0; n < iterations; ++n)
            run();
        std::printf("%.9g\n", secondsSince(start) / double(iterations));
        std::fflush(stdout);
    }
    return 0;
}

// One library served by a child process of this program (`--child=SPEC --serve`), pinned to `cpu` unless it is -1.
class Child {
public:
    Child(const std::string& spec, const Options& options, int cpu)
    {
        int requests[2];
        int replies[2];
        // Close-on-exec: a later child must not hold an earlier one's input open.
        if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe for " + spec);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string childOption = "--child=" + spec;
        const std::string blockOption = "--block-ms=" + std::to_string(options.blockSeconds * 1000);
        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("cannot start " + spec);
        if (m_pid == 0) {
            if (cpu >= 0) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                sched_setaffinity(0, sizeof set, &set);
            }
            dup2(requests[0], STDIN_FILENO);
            dup2(replies[1], STDOUT_FILENO);
            for (const int end : {requests[0], requests[1], replies[0], replies[1]})
                close(end);
            const char* const argv[] = {self.c_str(), childOption.c_str(), "--serve", blockOption.c_str(), nullptr};
            execv(self.c_str(), const_cast<char* const*>(argv));
            _exit(127);
        }
        close(requests[0]);
        close(replies[1]);
        m_requests = requests[1];
        m_replies = fdopen(replies[0], "r");
        m_spec = spec;
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        close(m_requests); // the child ends at the end of its input
        if (m_replies)
            std::fclose(m_replies);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }

    // Runs one block in the child and returns its seconds per iteration.
    double block()
    {
        char line[64] = {};
        if (write(m_requests, "b", 1) != 1 || !std::fgets(line, sizeof line, m_replies))
            throw std::runtime_error("child " + m_spec + " failed");
        return std::stod(line);
    }

private:
    pid_t m_pid = -1;
    int m_requests = -1;
    FILE* m_replies = nullptr;
    std::string m_spec;
};

// Times every library on one payload, each in its own child process, the children taking turns: one block each
// per round, in an order that rotates from round to round.
void compareAlone(const char* operation, const Payload& payload, const Options& options)
{
    std::vector<std::unique_ptr<Child>> children;
    for (const Library& library : libraries)
        children.push_back(std::make_unique<Child>(std::string(operation) + "/" + payload.name + "/" + library.name,
                                                   options, options.cpu));
    for (const auto& child : children)
        child->block(); // prepared, warmed up and calibrated one after another, then left out of the figures
    const auto block = [&](size_t i) { return children[i]->block(); };
    rotate(options.rounds, block, "alone", operation, payload);
}

void printSettings(const Options& options)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cpus = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : -1;
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
#if defined(NDEBUG)
    const char* build = "optimised (NDEBUG)";
#else
    const char* build = "with assertions (not a Release build: figures are not representative)";
#endif
    std::printf("settings: %s build, g++ %d.%d; clock: thread processor time; %d of %ld processors allowed; load "
                "average %.1f\n",
                build, __GNUC__, __GNUC_MINOR__, cpus, sysconf(_SC_NPROCESSORS_ONLN), load[0]);
    std::printf("settings: interleaved: %d blocks of about %.0f ms per library; alone: each library in its own "
                "process, the processes taking turns, %d rounds of one block of about %.0f ms each\n",
                options.blocks, options.blockSeconds * 1000, options.rounds, options.blockSeconds * 1000);
    if (options.cpu >= 0)
        std::printf("settings: this process and every child pinned to processor %d\n", options.cpu);
    else
        std::printf("settings: not pinned\n");
    std::printf("ratio: time / RapidJSON's time in the same round of blocks, median [quartiles]\n");
}

// ---- Google Benchmark, for single-library figures: any --benchmark_* option selects it ----

void runGoogle(benchmark::State& state, Prepare prepare, const QByteArray* bytes)
{
    const Iteration run = prepare(*bytes);
    for (auto _ : state)
        run();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes->size());
}

void registerAll()
{
    for (const char* operation : {"parse", "write"}) {
        for (const Payload& p : payloads()) {
            for (const Library& library : libraries) {
                const std::string name = std::string(operation) + "/" + p.name + "/" + library.name;
                const Prepare prepare = std::strcmp(operation, "parse") == 0 ? library.parse : library.write;
                benchmark::RegisterBenchmark(name.c_str(), runGoogle, prepare, &p.bytes);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    bool google = false;
    bool serve = false;
    std::string child;
    std::string cpu = "auto";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--benchmark", 0) == 0)
            google = true;
        else if (argument.rfind("--blocks=", 0) == 0)
            options.blocks = std::max(1, std::stoi(argument.substr(9)));
        else if (argument.rfind("--block-ms=", 0) == 0)
            options.blockSeconds = std::max(0.1, std::stod(argument.substr(11))) / 1000;
        else if (argument.rfind("--rounds=", 0) == 0)
            options.rounds = std::max(1, std::stoi(argument.substr(9)));
        else if (argument == "--parse-only")
            options.parseOnly = true;
        else if (argument == "--interleaved")
            options.alone = false;
        else if (argument == "--alone")
            options.interleaved = false;
        else if (argument.rfind("--size=", 0) == 0)
            options.size = argument.substr(7);
        else if (argument.rfind("--child=", 0) == 0)
            child = argument.substr(8);
        else if (argument == "--serve")
            serve = true;
        else if (argument.rfind("--cpu=", 0) == 0)
            cpu = argument.substr(6);
    }
    if (!child.empty())
        return runChild(child, options, serve);
    for (const Payload& p : payloads())
        std::fprintf(stderr, "payload %s: %lld bytes\n", p.name, static_cast<long long>(p.bytes.size()));
    if (google) {
        registerAll();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    // Pinned, a block runs on one processor from start to end, as do the blocks it is paired with.
    options.cpu = cpu == "none" ? -1 : cpu == "auto" ? sched_getcpu() : std::stoi(cpu);
    if (options.cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(options.cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0)
            options.cpu = -1;
    }
    printSettings(options);
    std::printf("%-6s %-6s %-10s %12s %10s %9s  %s\n", "op", "size", "library", "us/op", "MB/s", "ratio", "");
    for (const bool alone : {false, true}) {
        if (alone ? !options.alone : !options.interleaved)
            continue;
        std::printf("-- %s --\n", alone ? "each library alone in its own process" : "interleaved in one process");
        for (const char* operation : {"parse", "write"}) {
            if (options.parseOnly && std::strcmp(operation, "write") == 0)
                break;
            for (const Payload& p : payloads()) {
                const std::string only = options.size.empty() && alone ? std::string("1MB") : options.size;
                if (!only.empty() && only != p.name)
                    continue;
                if (alone)
                    compareAlone(operation, p, options);
                else
                    compare(operation, p, options);
            }
        }
    }
    bool met = true;
    for (const Verdict& verdict : verdicts) {
        std::printf("%s: %s\n", verdict.met ? "met" : "NOT MET", verdict.line.c_str());
        met = met && verdict.met;
    }
    return met ? 0 : 1;
}
