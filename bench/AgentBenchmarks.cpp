// The round trip of one tool call as an agent host sees it: host → glimmet-mcp → the
// agent server → back, on a document of 30 artboards, for a read tool and for an edit.
#include "agent/MCPService.h"
#include "canvas/GlimmetDocument.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/mcp/MCPClient.h"
#include "platform/mcp/MCPFdTransport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// Waits by running the event loop, so that work queued on this thread can go on meanwhile.
// processEvents returns when nothing is pending, so no sleep is added to the measured times. Gives
// up after 20 seconds.
bool spinUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// glimmet-mcp with its standard streams on pipes.
pid_t spawnBridge(const std::vector<std::string> &environment, int &input, int &output)
{
    // Index 0 of a pipe is its read end and 1 its write end. Close-on-exec keeps the host's ends
    // out of the child, which would otherwise hold its own input open and not see it end; the
    // copies made by dup2 lose the flag and survive.
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // posix_spawn wants writable, null-terminated pointers, so the strings are copied and must
    // live until it returns. They are the child's whole environment: nothing is inherited from the
    // host.
    std::vector<std::string> variables = environment;
    std::vector<char *> envp;
    for (auto &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = GLIMMET_MCP_EXECUTABLE;
    char *argv[] = { program.data(), nullptr };
    pid_t pid = -1;
    // Failure is reported by the return value, and pid is then not to be relied on.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    // The host must drop its copies of the child's ends, or reading the output would not end when
    // the bridge exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    input = toChild[1];
    output = fromChild[0];
    return pid;
}

// The call of one iteration, given the document's id and the id of the middle artboard
// and of its text block.
using CallMaker = std::function<std::pair<std::string, json>(
    const std::string &documentId, const std::string &artboardId, const std::string &textBlockId, int iteration)>;

// Prepares service, document and bridge once, then times one call after another, so the set-up is
// in no sample.
void measureRoundTrips(benchmark::State &state, const CallMaker &makeCall)
{
    // Declared first and so destroyed last, after the service whose socket lies in it.
    QTemporaryDir home(QStringLiteral("/tmp/gm-bench-XXXXXX"));
    MCPService::Environment environment;
    environment.socketPath = home.filePath(QStringLiteral("agent/mcp.sock"));
    MCPService service(std::move(environment));
    service.start();

    const auto document = GlimmetDocument::makeNew();
    VXCanvasViewModel::ArtboardList artboards;
    for (int i = 0; i < 30; ++i)
        artboards.push_back(VXArtboard::make({ .name = QStringLiteral("Screen %1").arg(i + 1) }));
    const auto title = VXTextBlock::makeDefault(QStringLiteral("Title"), 0, QStringLiteral("Plan your week"));
    // Index 15 of 0 to 29 is "Screen 16", whose id and text block every edit is aimed at.
    artboards[15]->setTextBlocks({ title });
    document->viewModel()->setArtboards(artboards);
    const std::string artboardId = artboards[15]->id().toString(QUuid::WithoutBraces).toStdString();
    const std::string textBlockId = title.id.toString(QUuid::WithoutBraces).toStdString();
    service.documentRegistry().registerDocument(document);
    const std::string documentId = service.documentRegistry().openDocuments().at(0).identifier.toStdString();

    int input = -1;
    int output = -1;
    const pid_t bridge
        = spawnBridge({ "GLIMMET_MCP_SOCKET=" + home.filePath(QStringLiteral("agent/mcp.sock")).toStdString(),
                          "GLIMMET_MCP_CATALOG=" + service.catalogPath().toStdString(), "GLIMMET_MCP_NO_LAUNCH=1",
                          "HOME=" + home.path().toStdString() },
            input, output);
    auto client = std::make_shared<MCPClient>("bench", "1.0");
    std::optional<MCPResponse> connected;
    // The bridge's output is the end the client reads and its input the end it writes.
    client->connect(std::make_shared<MCPFdTransport>(output, input, MCPFdTransport::Ownership::owned),
        [&](const MCPResponse &response) { connected = response; });
    // The spawn is checked first, so a bridge that did not start costs no 20-second wait.
    if (bridge < 0 || !spinUntil([&] { return connected.has_value(); }) || !connected->ok()) {
        state.SkipWithError("the bridge did not connect");
        return;
    }

    std::vector<double> microseconds;
    int iteration = 0;
    for (auto _ : state) {
        // Built before the clock starts, so that making the arguments is not timed.
        const auto [tool, arguments] = makeCall(documentId, artboardId, textBlockId, iteration++);
        const auto start = std::chrono::steady_clock::now();
        std::optional<MCPResponse> answer;
        client->callTool(tool, arguments, [&](const MCPResponse &response) { answer = response; });
        // A tool that fails still gets a regular MCP answer, marked by isError, so both are
        // checked. Leaving by break lets the clean-up below run.
        if (!spinUntil([&] { return answer.has_value(); }) || !answer->ok() || answer->result.value("isError", false)) {
            state.SkipWithError("a call was not answered");
            break;
        }
        const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        microseconds.push_back(elapsed.count());
        // The library expects seconds: 250 microseconds become 0.00025.
        state.SetIterationTime(elapsed.count() / 1e6);
    }
    if (!microseconds.empty()) {
        // Percentiles are read by index from the sorted samples: with 500 of them the median is at
        // 250 and p99 at 495. A single sample gives index 0 for both.
        std::sort(microseconds.begin(), microseconds.end());
        state.counters["median_us"] = microseconds[microseconds.size() / 2];
        state.counters["p99_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
    }
    // The client lets go before the bridge is stopped, and waitpid both reaps the bridge and makes
    // sure it has gone before the service stops.
    client->disconnect();
    ::kill(bridge, SIGTERM);
    ::waitpid(bridge, nullptr, 0);
    service.stop();
}

void BM_ToolCallRoundTripThroughBridge(benchmark::State &state)
{
    // Names just the document, so every iteration sends the same request.
    measureRoundTrips(state, [](const std::string &documentId, const std::string &, const std::string &, int) {
        return std::pair { std::string("document_snapshot"), json { { "documentId", documentId } } };
    });
}
// Manual time makes the library report what SetIterationTime was given. The fixed count also
// spares it trial runs to find one, each of which would repeat the set-up.
BENCHMARK(BM_ToolCallRoundTripThroughBridge)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

// An edit that changes the document on every call: the text of one block.
void BM_EditToolCallRoundTripThroughBridge(benchmark::State &state)
{
    measureRoundTrips(state,
        [](const std::string &documentId, const std::string &artboardId, const std::string &textBlockId,
            int iteration) {
            // Passing the block's id aims the edit at the existing title. The number makes each
            // text new: the first call turns "Plan your week" into "Plan your week 0".
            return std::pair { std::string("design_upsert_text_block"),
                json { { "documentId", documentId }, { "artboardId", artboardId }, { "textBlockId", textBlockId },
                    { "string", "Plan your week " + std::to_string(iteration) } } };
        });
}
// Same unit and count as the read benchmark, so the two can be compared directly.
BENCHMARK(BM_EditToolCallRoundTripThroughBridge)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace
