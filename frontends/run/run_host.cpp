#include "frontends/run/run_host.hpp"

#include <climits>
#include <ctime>

#include "frontends/pacer.hpp"
#include "hostio/png.hpp"

namespace frontends {

RunHost::RunHost(Frontend& frontend, RunOptions& options, std::optional<std::int64_t> max_ms,
                 std::string program_name)
    : frontend_(frontend),
      dumps_(options.dumps),
      written_(options.dumps.size(), false),
      feeder_(std::move(options.keys)),
      recorder_(options.records, options.record_width, options.record_height, frontend.realtime()),
      program_name_(std::move(program_name)),
      record_width_(options.record_width),
      record_height_(options.record_height) {
    if (max_ms) max_ns_ = *max_ms * 1'000'000;
    if (options.start_at_ms) start_ns_ = *options.start_at_ms * 1'000'000;
}

void RunHost::set_companion(pc::Machine& m, Companion* companion) {
    companion_ = companion;
    if (companion_ == nullptr) {
        m.set_key_tap({});
        return;
    }
    m.set_key_tap([companion](const pc::KeyStroke& k) { return companion->take_key(k); });
}

bool RunHost::shown(const pc::Machine& m) const {
    return m.now_ns() >= start_ns_ && (companion_ == nullptr || !companion_->unseen());
}

void RunHost::pass_time(pc::Machine& m, std::int64_t until_ns) {
    write_dumps(m, RunStatus{}, false);
    check_max(m);
    frontend_.pump(m);
    if (frontend_.take_record_toggle()) toggle_recording();
    feeder_.feed(m);
    if (companion_ != nullptr) {
        const StatusLines& status = companion_->status();
        if (!(status == status_)) {
            status_ = status;
            frontend_.show_status(status_);
        }
        companion_->tick(m);
        if (companion_->unseen()) return;
    }
    // Before --start-at the run goes as fast as it can; the front end's clock starts at
    // its first wait after that.
    if (until_ns <= start_ns_) return;
    // A real-time front end sleeps to absolute deadlines, so a short step (the end of a
    // retrace, say) may run ahead of the wall clock: the next longer sleep takes it back.
    if (!Pacer::worth_sleeping(m.now_ns(), until_ns)) return;
    frontend_.sleep_until(m, until_ns);
}

void RunHost::frame(pc::Machine& m) {
    // The frames before --start-at and those of a companion's jump are not shown (a
    // recording keeps them: it is of the run).
    if (shown(m)) frontend_.present(m);
    recorder_.frame(m);
    if (asked_recorder_) asked_recorder_->frame(m);
    write_dumps(m, RunStatus{}, false);
}

std::int64_t RunHost::next_deadline_ns(const pc::Machine& m) {
    std::int64_t deadline = INT64_MAX;
    auto consider = [&](std::int64_t t) {
        if (t > m.now_ns() && t < deadline) deadline = t;
    };
    if (const auto pause_end = feeder_.pause_end_ns()) consider(*pause_end);
    for (std::size_t i = 0; i < dumps_.size(); ++i)
        if (!written_[i] && dumps_[i].at_ms) consider(*dumps_[i].at_ms * 1'000'000);
    if (max_ns_) consider(*max_ns_);
    consider(start_ns_);
    return deadline;
}

void RunHost::check_max(const pc::Machine& m) {
    if (!max_ns_ || m.now_ns() < *max_ns_) return;
    // The dumps show the machine as it stands now, before anything of the program's own
    // shutdown runs while the stop unwinds it.
    write_dumps(m, RunStatus{kExitMaxMs, "max-ms"}, true);
    stopped_by_max_ = true;
    throw RunStopped{kExitMaxMs, "the run was ended by --max-ms=" +
                                     std::to_string(*max_ns_ / 1'000'000) + " (virtual time)"};
}

void RunHost::write_dumps(const pc::Machine& m, const RunStatus& status, bool at_end) {
    const StatusLines companion = companion_ != nullptr ? companion_->status() : StatusLines{};
    for (std::size_t i = 0; i < dumps_.size(); ++i) {
        const DumpRequest& d = dumps_[i];
        if (written_[i]) continue;
        const bool due = d.at_ms ? m.now_ns() >= *d.at_ms * 1'000'000 : at_end;
        if (!due) continue;
        written_[i] = true;
        std::string error;
        bool ok = false;
        switch (d.kind) {
        case DumpKind::Screen: {
            const std::vector<std::uint8_t> bytes = screen_bytes(m);
            ok = write_file(d.path, bytes.data(), bytes.size(), error);
            break;
        }
        case DumpKind::State: {
            const std::string json = state_json(m, status, companion_ != nullptr ? &companion : nullptr);
            ok = write_file(d.path, json.data(), json.size(), error);
            break;
        }
        case DumpKind::Screenshot:
            pc::render(m, image_);
            ok = hostio::write_png(d.path, image_.width, image_.height, image_.pixels.data(), error);
            break;
        }
        if (!ok) errors_.push_back(error);
    }
}

void RunHost::toggle_recording() {
    if (asked_recorder_) {
        // The file is encoded from here on, beside the run; finish_recordings waits for it.
        asked_recorder_->close();
        closed_recorders_.push_back(std::move(asked_recorder_));
        frontend_.recording_changed(false);
        return;
    }
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    const std::string path = program_name_ + "-" + stamp + ".mp4";
    asked_recorder_ = std::make_unique<Recorder>(std::vector<RecordRequest>{{path, record::Format::Mp4}},
                                                 record_width_, record_height_, frontend_.realtime());
    frontend_.recording_changed(true);
}

std::vector<std::string> RunHost::finish_recordings(const std::function<void(const std::string&)>& say) {
    if (asked_recorder_) closed_recorders_.push_back(std::move(asked_recorder_));
    std::vector<Recorder*> all{&recorder_};
    for (const auto& r : closed_recorders_) all.push_back(r.get());
    for (Recorder* r : all) r->close();
    std::vector<std::string> errors;
    for (Recorder* r : all) {
        if (r->busy() && say)
            say("completing the recording " + r->paths() + " (" + std::to_string(r->frames()) + " frames) ...");
        for (std::string& e : r->finish()) errors.push_back(std::move(e));
    }
    closed_recorders_.clear();
    return errors;
}

std::vector<const DumpRequest*> RunHost::unreached() const {
    std::vector<const DumpRequest*> out;
    for (std::size_t i = 0; i < dumps_.size(); ++i)
        if (!written_[i]) out.push_back(&dumps_[i]);
    return out;
}

} // namespace frontends
