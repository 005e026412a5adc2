/*
 * Turns GIO file monitor signals into filtered, optionally batched changes. A single thread runs a
 * GLib loop, and adding monitors, handling signals, timing batches and stopping all happen there,
 * so a Watch needs no lock. Watcher::watch posts the setup to that thread and waits for it; from
 * then on signals go through on_changed to record, which delivers at once or when a timer fires.
 * The returned handle stops the watch on the same thread, and it shares ownership of the loop, so
 * the loop outlives the Watcher while a handle remains.
 */
#include "watcher.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <future>
#include <map>
#include <thread>

#include "../../log.hpp"

namespace shell::plugins::fs {

namespace stdfs = std::filesystem;

struct Watcher::Impl {
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;
  std::thread::id loop_thread;

  // Returns only after the thread has stored its id, because run compares against loop_thread. The
  // wait also keeps the captured promise in scope until it is set.
  Impl() {
    context = g_main_context_new();
    loop = g_main_loop_new(context, FALSE);
    std::promise<void> started;
    auto ready = started.get_future();
    thread = std::thread([this, &started] {
      loop_thread = std::this_thread::get_id();
      // GIO emits a monitor's signals in the thread-default context of the thread that created it,
      // so this must come before any monitor is made.
      g_main_context_push_thread_default(context);
      started.set_value();
      g_main_loop_run(loop);
      g_main_context_pop_thread_default(context);
    });
    ready.wait();
  }

  ~Impl() {
    // Quitting is posted as work so that it happens inside the running loop; a quit made before
    // g_main_loop_run starts would be lost. No wait is needed since join follows.
    run([this] { g_main_loop_quit(loop); }, false);
    if (thread.joinable()) thread.join();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  /// Runs work on the watch thread; with `wait`, returns once it has run.
  void run(std::function<void()> work, bool wait) {
    // Queued work could not start until the current callback returned, so waiting for it on this
    // thread would hang.
    if (std::this_thread::get_id() == loop_thread) {
      work();
      return;
    }
    struct Job {
      std::function<void()> work;
      std::promise<void> done;
    };
    auto* job = new Job{std::move(work), {}};
    // Taken before the job is handed over, since the loop may run and delete the job before the
    // invoke call returns.
    auto finished = job->done.get_future();
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* j = static_cast<Job*>(data);
          j->work();
          j->done.set_value();
          return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<Job*>(data); });
    if (wait) finished.wait();
  }
};

namespace {

// Gives an empty string for a null file or one without a local path, which on_changed treats as
// not seen.
std::string path_of(GFile* file) {
  if (!file) return {};
  char* p = g_file_get_path(file);
  std::string out = p ? p : "";
  g_free(p);
  return out;
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder counts as no folder. An error also
  // gives false.
  return stdfs::is_directory(stdfs::symlink_status(path, ec));
}

// The character after the prefix must be a slash: "/a/b/c" is below "/a/b", but "/a/bc" is not.
bool below(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.rfind(folder, 0) == 0 && path[folder.size()] == '/');
}

// Every field is touched on the watch thread only.
struct Watch {
  bool recursive = false;
  std::chrono::milliseconds delay{0};
  std::function<bool(const stdfs::path&)> allowed;
  std::function<void(std::vector<Change>)> deliver;
  // Keyed by watched path; each value owns one reference, given back by release.
  std::map<std::string, GFileMonitor*> monitors;
  std::vector<Change> pending;
  // Set exactly while a batch window is open; the Watch holds its own reference to it.
  GSource* timer = nullptr;
  bool stopped = false;

  // Does nothing for a path already watched, so overlapping roots and repeated events are
  // harmless. Roots skip the allowed check, while folders found below them must pass it.
  void add(const std::string& path, bool root) {
    if (stopped || monitors.count(path) || (!root && !allowed(path))) return;
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    bool folder = is_directory(path);
    // WATCH_MOVES makes GIO report renames and moves as events of their own, which on_changed
    // relies on.
    GFileMonitor* monitor =
        folder ? g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error)
               : g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
    if (!monitor) {
      log::target("shell::fs")->warn("could not watch a folder ({})", error ? error->message : "");
      if (error) g_error_free(error);
      g_object_unref(file);
      return;
    }
    g_signal_connect(monitor, "changed", G_CALLBACK(&Watch::on_changed), this);
    monitors[path] = monitor;
    // The monitor is in place before the children are listed, so a subfolder created meanwhile
    // raises an event. If both routes find it, the second add returns early.
    if (folder && recursive) {
      GFileEnumerator* entries =
          g_file_enumerate_children(file, "standard::name,standard::type",
                                    G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
      while (GFileInfo* info =
                 entries ? g_file_enumerator_next_file(entries, nullptr, nullptr) : nullptr) {
        // As links are not followed, a link to a folder has another type here and cannot lead the
        // recursion into a cycle.
        if (g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY)
          add(path + "/" + g_file_info_get_name(info), false);
        g_object_unref(info);
      }
      if (entries) g_object_unref(entries);
    }
    g_object_unref(file);
  }

  void drop(const std::string& folder) {
    // The whole map is checked because the matches need not be adjacent: "/a/b-c" sorts between
    // "/a/b" and "/a/b/c".
    for (auto it = monitors.begin(); it != monitors.end();) {
      if (!below(it->first, folder)) {
        ++it;
        continue;
      }
      release(it->second);
      it = monitors.erase(it);
    }
  }

  void release(GFileMonitor* monitor) {
    // Handlers carry a bare pointer to this Watch, so they are disconnected before the monitor is
    // let go.
    g_signal_handlers_disconnect_by_data(monitor, this);
    g_file_monitor_cancel(monitor);
    g_object_unref(monitor);
  }

  // Removes everything that holds a bare pointer to this Watch, the signal handlers and the timer,
  // and discards undelivered changes. The flag turns later calls to add into no-ops.
  void stop() {
    stopped = true;
    for (auto& [path, monitor] : monitors) release(monitor);
    monitors.clear();
    if (timer) {
      g_source_destroy(timer);
      g_source_unref(timer);
      timer = nullptr;
    }
    pending.clear();
  }

  void record(Change change) {
    if (delay.count() == 0) {
      deliver({std::move(change)});
      return;
    }
    // Equal changes within one window are kept once, at their first position: three "modify"
    // events for one path are delivered as one.
    if (std::find(pending.begin(), pending.end(), change) == pending.end())
      pending.push_back(std::move(change));
    if (timer) return;
    // The first change of a burst opens the window; the batch goes when it closes.
    timer = g_timeout_source_new(static_cast<guint>(delay.count()));
    g_source_set_callback(
        timer,
        [](gpointer self) -> gboolean {
          auto* w = static_cast<Watch*>(self);
          // The timer is cleared and the batch swapped out before delivery, so a change recorded
          // during deliver opens a new window instead of joining this one.
          g_source_unref(w->timer);
          w->timer = nullptr;
          std::vector<Change> batch;
          batch.swap(w->pending);
          if (!batch.empty()) w->deliver(std::move(batch));
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    // record runs on the watch thread, so the thread-default context is the one its loop serves.
    g_source_attach(timer, g_main_context_get_thread_default());
  }

  static void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                         gpointer self) {
    auto* w = static_cast<Watch*>(self);
    if (w->stopped) return;
    std::string path = path_of(file), to = path_of(other);
    bool seen = !path.empty() && w->allowed(path);
    switch (event) {
      case G_FILE_MONITOR_EVENT_CHANGED:
      case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
        if (seen) w->record({"modify", {path}});
        break;
      case G_FILE_MONITOR_EVENT_CREATED:
      case G_FILE_MONITOR_EVENT_MOVED_IN:
        if (seen) {
          if (w->recursive && is_directory(path)) w->add(path, false);
          w->record({"create", {path}});
        }
        break;
      case G_FILE_MONITOR_EVENT_DELETED:
      case G_FILE_MONITOR_EVENT_MOVED_OUT:
        // Monitors are dropped even when the path is refused, since a root is watched without
        // asking allowed.
        w->drop(path);
        if (seen) w->record({"remove", {path}});
        break;
      case G_FILE_MONITOR_EVENT_RENAMED: {
        // Must be read before drop, which erases the entry it looks for.
        bool was_folder = w->monitors.count(path) > 0;
        w->drop(path);
        bool shown = !to.empty() && w->allowed(to);
        if (shown && w->recursive && (was_folder || is_directory(to))) w->add(to, false);
        // A rename is reported in full only when both ends are allowed. With one end allowed it
        // becomes a "remove" or a "create", so the refused path is not revealed.
        if (seen && shown)
          w->record({"rename", {path, to}});
        else if (seen)
          w->record({"remove", {path}});
        else if (shown)
          w->record({"create", {to}});
        break;
      }
      default:
        break;
    }
  }
};

class WatchHandle : public Resource {
 public:
  WatchHandle(std::shared_ptr<Watcher::Impl> loop, std::shared_ptr<Watch> watch)
      : loop_(std::move(loop)), watch_(std::move(watch)) {}
  ~WatchHandle() override { close(); }

  void close() override {
    if (!watch_) return;
    // Emptying watch_ makes a second close, or the destructor after close, do nothing.
    auto watch = std::move(watch_);
    // Waiting means that a callback already running has finished by the time another thread's
    // close returns.
    loop_->run([watch] { watch->stop(); }, true);
  }

 private:
  std::shared_ptr<Watcher::Impl> loop_;
  std::shared_ptr<Watch> watch_;
};

}  // namespace

Watcher::Watcher() : impl_(std::make_shared<Impl>()) {}
Watcher::~Watcher() = default;

std::shared_ptr<Resource> Watcher::watch(std::vector<stdfs::path> roots, bool recursive,
                                         std::chrono::milliseconds delay,
                                         std::function<bool(const stdfs::path&)> allowed,
                                         std::function<void(std::vector<Change>)> deliver) {
  auto w = std::make_shared<Watch>();
  w->recursive = recursive;
  w->delay = delay;
  w->allowed = std::move(allowed);
  w->deliver = std::move(deliver);
  // Waits, so the monitors that could be set up are active before the caller gets the handle.
  impl_->run(
      [w, roots = std::move(roots)] {
        for (const auto& r : roots) w->add(r.string(), true);
      },
      true);
  return std::make_shared<WatchHandle>(impl_, w);
}

}  // namespace shell::plugins::fs
