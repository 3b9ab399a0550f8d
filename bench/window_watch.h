// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When a program's window becomes viewable, told by the X server's own
// events: polling with xdotool starts a process per look and saw a map up to
// tens of milliseconds late. Every window is watched for its children's maps,
// so windows a window manager has put into frames are seen as well.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <map>
#include <vector>
#include <xcb/xcb.h>

namespace probe {

class WindowWatch {
 public:
  // Watches from now on; times are read on `clock`.
  explicit WindowWatch(const QElapsedTimer& clock) : clock_(clock), x_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(x_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
    pidAtom_ = atom("_NET_WM_PID");
    nameAtom_ = atom("_NET_WM_NAME");
    utf8Atom_ = atom("UTF8_STRING");
    watch(root_);
  }
  ~WindowWatch() { xcb_disconnect(x_); }
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  // For each title, the milliseconds on the clock at which a viewable window
  // of pid with exactly that title was first seen (none if not within timeoutMs).
  std::vector<std::optional<double>> waitViewable(qint64 pid, const QStringList& titles, int timeoutMs) {
    std::vector<std::optional<double>> seen(size_t(titles.size()));
    auto look = [&](double at) {
      bool all = true;
      for (qsizetype i = 0; i < titles.size(); ++i) {
        if (!seen[size_t(i)] && shown(pid, titles[i])) seen[size_t(i)] = at;
        all = all && seen[size_t(i)];
      }
      return all;
    };
    QElapsedTimer waited;
    waited.start();
    if (look(static_cast<double>(clock_.nsecsElapsed()) / 1e6)) return seen;
    for (;;) {
      // A map anywhere may make a window viewable (its frame's, or its own
      // in the frame): the windows are looked at after every one, stamped
      // with the time the event arrived.
      while (xcb_generic_event_t* event = xcb_poll_for_event(x_)) {
        const double at = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) watch(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
        if (type == XCB_REPARENT_NOTIFY) watch(reinterpret_cast<xcb_reparent_notify_event_t*>(event)->window);
        std::free(event);
        if (type == XCB_MAP_NOTIFY && look(at)) return seen;
      }
      const int left = timeoutMs - int(waited.elapsed());
      if (left <= 0 || xcb_connection_has_error(x_)) return seen;
      pollfd fd{xcb_get_file_descriptor(x_), POLLIN, 0};
      ::poll(&fd, 1, left);
    }
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
  }

  void watch(xcb_window_t window) {
    if (!windows_.emplace(window, 0).second) return;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x_, xcb_query_tree(x_, window), nullptr);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) watch(children[i]);
    std::free(tree);
  }

  QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(x_, xcb_get_property(x_, 0, window, name, type, 0, 1024), nullptr);
    if (!reply) return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
  }

  bool viewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr);
    const bool result = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return result;
  }

  bool shown(qint64 pid, const QString& title) {
    for (auto& [window, owner] : windows_) {
      // Known once set; a frame has none and is asked again.
      if (owner == 0) {
        const QByteArray bytes = property(window, pidAtom_, XCB_ATOM_CARDINAL);
        if (bytes.size() == 4) owner = *reinterpret_cast<const uint32_t*>(bytes.constData());
      }
      if (owner != uint32_t(pid)) continue;
      if (QString::fromUtf8(property(window, nameAtom_, utf8Atom_)) == title && viewable(window)) return true;
    }
    return false;
  }

  const QElapsedTimer& clock_;
  xcb_connection_t* x_;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = 0, nameAtom_ = 0, utf8Atom_ = 0;
  std::map<xcb_window_t, uint32_t> windows_;  // each with its process, 0 while unknown
};

}  // namespace probe
