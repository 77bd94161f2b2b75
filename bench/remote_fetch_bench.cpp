// Frames of the play scene while the remote settings fetch waits on a server
// that takes the connection and never answers, until the fetch times out;
// and the same number of frames with no fetch, for comparison in one run.
// The fetch runs on a worker thread, so its frames should cost what the
// others do.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "bench_support.h"
#include "engine/frame_loop.h"
#include "engine/gfx/display.h"
#include "engine/os/remote_config.h"

namespace {

constexpr float kTimeoutSeconds = 1.0f;

// A listening socket that nobody accepts from: the kernel completes the connection and no answer ever comes.
class SilentServer {
public:
    SilentServer() {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
        listen(socket_, 4);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(socket_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/settings.json"; }

private:
    int socket_ = -1;
    int port_ = 0;
};


double Frame() {
    const auto start = std::chrono::steady_clock::now();
    engine::FrameLoop::RunFrame(app::ScriptRunner::kFrameSeconds);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, const std::string& prefix, std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    double total = 0.0;
    for (const double value : seconds) total += value;
    state.counters[prefix + "Frames"] = static_cast<double>(seconds.size());
    state.counters[prefix + "MeanFrameMs"] = total / static_cast<double>(seconds.size()) * 1e3;
    state.counters[prefix + "WorstFrameMs"] = seconds.back() * 1e3;
}

void BM_FramesDuringAHangingFetch(benchmark::State& state) {
    const auto folder = bench::WriteDataFolder(
        "remote-fetch", {{"ball_starting", "10\n"}, {"mapdata1", bench::LevelText(std::vector<int>(81, 1),
                                                                                   std::vector<int>(81, 50))}});
    std::vector<double> fetching;
    std::vector<double> quiet;
    std::string failure;
    for (auto _ : state) {
        if (!bench::StartPlayScene(folder)) {
            failure = "the play scene did not start";
            break;
        }
        SilentServer server;
        engine::RemoteConfig::Settings settings;
        settings.source = server.Url();
        settings.timeoutSeconds = kTimeoutSeconds;
        engine::RemoteConfig::Start(settings);
        // Frames as fast as they come, for as long as the fetch waits (real time).
        const auto start = std::chrono::steady_clock::now();
        while (engine::RemoteConfig::fetching() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            fetching.push_back(Frame());
        }
        if (engine::RemoteConfig::fetching() || engine::RemoteConfig::failures() != 1) {
            failure = "the fetch did not time out";
            break;
        }
        for (std::size_t frame = 0; frame < fetching.size(); ++frame) quiet.push_back(Frame());
    }
    bench::StopGame(folder);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    Report(state, "fetching", fetching);
    Report(state, "quiet", quiet);
    state.counters["timeoutSeconds"] = kTimeoutSeconds;
}

BENCHMARK(BM_FramesDuringAHangingFetch)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
