// Watch mode: how long after a source is written the restarted show's first frame reaches the
// front end. The intro plays the showcase's sources (copied to a temporary directory) in real
// time through the runner; another thread rewrites scroll.txt every 1.5 s; each restart's first
// frame is timed against the end of the write. Goal: under 300 ms.
// Usage: watch_restart SOURCE_DIR [SAVES]   (SOURCE_DIR: the top of the source tree)
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frontends/pacer.hpp"
#include "frontends/run/runner.hpp"
#include "pc/machine.hpp"
#include "vgaintro/data/layout.hpp"
#include "vgaintro/image.hpp"
#include "vgaintro/program.hpp"
#include "vgaintro/watch.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::atomic<std::int64_t> g_written_ns{0};  // end of the last write; 0 once its frame came
std::vector<double> g_latencies_ms;

std::int64_t now_ns() { return frontends::SteadyClock().now_ns(); }

int text_index(const pc::Machine& m) {
    const std::uint16_t v =
        m.word((std::uint32_t{vgaintro::kDataSegment} << 4) + vgaintro::layout::intro::TextIndex.offset);
    return v == 0xFFFF ? -1 : v;
}

// Real time as the terminal and the window keep it; a frame is "shown" when it is handed over.
class TimingFrontend final : public frontends::Frontend {
public:
    bool realtime() const override { return true; }
    void present(const pc::Machine& m) override {
        const int index = text_index(m);
        const std::int64_t written = g_written_ns.load();
        if (written != 0 && last_index_ >= 0 && index < 0) {  // the show started again
            g_latencies_ms.push_back(static_cast<double>(now_ns() - written) / 1e6);
            g_written_ns = 0;
        }
        last_index_ = index;
    }
    void pump(pc::Machine&) override {}
    void sleep_until(pc::Machine& m, std::int64_t t_ns) override {
        pacer_.follow(m.now_ns());
        if (pacer_.let_go_if_behind(t_ns)) return;
        std::this_thread::sleep_until(frontends::SteadyClock::time_point(pacer_.due_ns(t_ns)));
    }
    void close(const pc::Machine&, int) noexcept override {}

private:
    frontends::SteadyClock clock_;
    frontends::Pacer pacer_{clock_};
    int last_index_ = -1;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: watch_restart SOURCE_DIR [SAVES]\n");
        return 64;
    }
    const fs::path src = argv[1];
    const int saves = argc > 2 ? std::atoi(argv[2]) : 10;
    std::string tmpl = (fs::temp_directory_path() / "watch_bench_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) return 1;
    const fs::path dir = tmpl;
    fs::create_directories(dir / "data");
    fs::copy(src / "vgaintro/showcase", dir / "showcase");
    fs::copy_file(src / "vgaintro/data/font.txt", dir / "data/font.txt");
    const fs::path scroll = dir / "showcase/scroll.txt";
    std::string text;
    {
        std::ifstream in(scroll, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }

    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        for (int i = 0; i < saves; ++i) {
            // Each save changes the text a little (one more space before its end).
            text.insert(text.rfind("{restart}"), " ");
            {
                std::ofstream out(scroll, std::ios::binary | std::ios::trunc);
                out << text;
            }
            g_written_ns = now_ns();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
    });

    frontends::ProgramSpec program = vgaintro::program();
    vgaintro::add_watch(program);
    const std::string watch = "--watch=" + (dir / "showcase/settings.txt").string();
    const std::string max = "--max-ms=" + std::to_string(3000 + saves * 1500 + 1000);
    std::vector<std::string> args{"watch_restart", watch, max};
    std::vector<char*> argv2;
    for (std::string& a : args) argv2.push_back(a.data());
    frontends::run_with(static_cast<int>(argv2.size()), argv2.data(), program,
                        [](frontends::FrontendChoice, const frontends::FrontendConfig&) {
                            return std::make_unique<TimingFrontend>();
                        });
    writer.join();
    fs::remove_all(dir);

    if (g_latencies_ms.empty()) {
        std::printf("no restart seen\n");
        return 1;
    }
    std::vector<double> l = g_latencies_ms;
    std::sort(l.begin(), l.end());
    std::printf("saves %d, restarts seen %zu: save to first frame min %.1f ms, median %.1f ms, max %.1f ms (goal under 300 ms)\n",
                saves, l.size(), l.front(), l[l.size() / 2], l.back());
    return 0;
}
