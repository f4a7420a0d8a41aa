// Starts one windowed program on the X display in $DISPLAY and watches it from the outside, so the
// program under test carries nothing of the measurement. Prints one line:
//   mapped_ms=… drawn_ms=… peak_rss_kb=… objects=… ffmpeg=0|1
// mapped_ms: exec to the server mapping the program's first top-level window (without a window
//   manager the server exposes a window as it maps it);
// drawn_ms: exec to the program's first drawing into that window (the Damage extension);
// peak_rss_kb: the program's peak resident size (VmHWM) once it has settled after its first frame;
// objects: shared objects it has mapped then; ffmpeg: whether an FFmpeg library is among them.
// The program is then asked to close as a window manager would (WM_DELETE_WINDOW), and killed
// when it has not ended within a few seconds.
//
// Usage: ColdStartWatch SETTLE_MS PROGRAM [ARGUMENTS...]
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kGiveUpAfter = std::chrono::seconds(60);
constexpr auto kEndWithin = std::chrono::seconds(10);

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "ColdStartWatch: %s\n", message.c_str());
    std::exit(2);
}

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!reply) fail(std::string("no atom ") + name);
    const xcb_atom_t value = reply->atom;
    std::free(reply);
    return value;
}

// The program's mapped shared objects, and whether FFmpeg is among them.
struct Mapped {
    int objects = 0;
    bool ffmpeg = false;
};

Mapped mappedObjects(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const std::regex sharedObject(R"(/[^ ]+\.so(\.[0-9.]+)?$)");
    const std::regex ffmpegLibrary(
        R"(/lib(avcodec|avformat|avutil|swresample|swscale|avfilter|avdevice)\.so)");
    std::set<std::string> files;
    Mapped mapped;
    for (std::string line; std::getline(maps, line);) {
        const auto path = line.find('/');
        if (path == std::string::npos) continue;
        const std::string file = line.substr(path);
        if (!std::regex_search(file, sharedObject) || !files.insert(file).second) continue;
        mapped.ffmpeg = mapped.ffmpeg || std::regex_search(file, ffmpegLibrary);
    }
    mapped.objects = int(files.size());
    return mapped;
}

long peakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Waits for X events until `deadline`; nullptr when none came.
xcb_generic_event_t* nextEvent(xcb_connection_t* connection, Clock::time_point deadline) {
    while (true) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) return event;
        if (xcb_connection_has_error(connection)) fail("lost the X connection");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return nullptr;
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&fd, 1, int(std::min<long long>(left.count(), 50)));
    }
}

bool hasEnded(pid_t pid, int* status) {
    return waitpid(pid, status, WNOHANG) == pid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) fail("usage: ColdStartWatch SETTLE_MS PROGRAM [ARGUMENTS...]");
    const auto settle = std::chrono::milliseconds(std::atoi(argv[1]));

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) fail("cannot connect to the X display");
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damage || !damage->present) fail("the X server has no Damage extension");
    std::free(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    xcb_flush(connection);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0)
        fail("cannot start the program");

    std::optional<xcb_window_t> window;
    std::optional<double> mappedMs;
    std::optional<double> drawnMs;
    int status = 0;
    bool ended = false;
    while (!drawnMs) {
        xcb_generic_event_t* event = nextEvent(connection, start + kGiveUpAfter);
        if (!event) {
            ended = hasEnded(pid, &status);
            if (!ended) kill(pid, SIGKILL);
            fail(ended ? "the program ended before drawing a window" : "no window drawn within a minute");
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            // Every top-level window is watched for drawing from its creation, before it can be mapped.
            if (created->parent == root && !created->override_redirect) {
                xcb_damage_create(connection, xcb_generate_id(connection), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(connection);
            }
        } else if (type == XCB_MAP_NOTIFY && !window) {
            const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (mapped->event == root && !mapped->override_redirect) {
                window = mapped->window;
                mappedMs = msSince(start, Clock::now());
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (window && drawn->drawable == *window) drawnMs = msSince(start, Clock::now());
        }
        std::free(event);
    }

    // Start-up goes on after the first frame (the note store opens behind the splash); its peak
    // counts too.
    const Clock::time_point settled = Clock::now() + settle;
    while (Clock::now() < settled && !(ended = hasEnded(pid, &status)))
        std::free(nextEvent(connection, std::min(settled, Clock::now() + std::chrono::milliseconds(50))));
    if (ended) fail("the program ended while settling");
    const long peakKb = peakResidentKb(pid);
    const Mapped mapped = mappedObjects(pid);

    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = *window;
    close.type = protocols;
    close.data.data32[0] = deleteWindow;
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(connection);
    const Clock::time_point endBy = Clock::now() + kEndWithin;
    while (!(ended = hasEnded(pid, &status)) && Clock::now() < endBy)
        std::free(nextEvent(connection, Clock::now() + std::chrono::milliseconds(50)));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        std::fprintf(stderr, "ColdStartWatch: %s did not end when its window was closed\n", argv[2]);
    }
    xcb_disconnect(connection);

    std::printf("mapped_ms=%.1f drawn_ms=%.1f peak_rss_kb=%ld objects=%d ffmpeg=%d\n", *mappedMs, *drawnMs,
                peakKb, mapped.objects, mapped.ffmpeg ? 1 : 0);
    return ended ? 0 : 1;
}
