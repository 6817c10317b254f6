/*
 * Reads window state straight from the X server over Qt's own xcb connection, and makes input by
 * running xdotool as a separate process. Reads are blocking round trips, and a missing reply turns
 * into an empty result. pressKey and clickAt wait for xdotool to exit, while PointerInput lets it
 * run beside the application and watches the application's events for a marking pointer move. The
 * title and window queries use the connection unchecked, so available() must hold before they are
 * called.
 */
#include "tests/xserver/XServer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QWindow>

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace xserver {

namespace {

xcb_connection_t *connection() {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// xcb hands out replies allocated with malloc and leaves them to the caller, so they go back
// through free, not delete.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> owned(Reply *reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    // The 0 is only_if_exists: an unknown name is created, so XCB_ATOM_NONE comes back only when
    // the request itself fails.
    const auto reply = owned(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString wmName(xcb_connection_t *c, xcb_window_t window) {
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes and a longer title is cut
    // there.
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 0, 1024),
        nullptr));
    // A property that is not set comes back as a reply with format 0, not as a null reply.
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

// WM_CLASS holds the instance name and the class name, each ending in a zero byte.
QString wmClass(xcb_connection_t *c, xcb_window_t window) {
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1024), nullptr));
    if (!reply || reply->format != 8)
        return {};
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    // The bytes "app\0App\0" split into "app", "App" and an empty part, so index 1 is the class;
    // value() gives an empty array when there is no second part.
    return QString::fromLatin1(value.split('\0').value(1));
}

bool hasIcon(xcb_connection_t *c, xcb_window_t window) {
    // Two units are enough to show that the property has content, without transferring the image.
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 2),
        nullptr));
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) > 0;
}

// The ASSERT macros need a void function and leave only this one: after a failure the test is
// marked failed, but the caller carries on.
void xdotool(const QStringList &arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(tool.waitForFinished(10000)) << "xdotool did not run";
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

} // namespace

bool available() {
    return connection() != nullptr;
}

QString windowTitle(const QWidget *window) {
    return wmName(connection(), static_cast<xcb_window_t>(window->winId()));
}

QList<TopLevel> topLevels() {
    xcb_connection_t *c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    QList<TopLevel> windows;
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // A window may be destroyed after the tree was read; its replies are then null and it is
        // skipped.
        const auto attributes = owned(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        const auto geometry =
            owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            windows.append({wmName(c, children[i]),
                            QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                            wmClass(c, children[i]), hasIcon(c, children[i])});
    }
    return windows;
}

QStringList topLevelTitles() {
    QStringList titles;
    for (const TopLevel &window : topLevels())
        titles.append(window.title);
    return titles;
}

void pressKey(const char *keysym) {
    xdotool({QStringLiteral("key"), QString::fromLatin1(keysym)});
}

void clickAt(QPoint global) {
    // With --sync xdotool waits for the pointer to have moved before it goes on to the click.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
             QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

PointerInput::PointerInput(const QStringList &arguments) {
    QCoreApplication::instance()->installEventFilter(this);
    tool_.start(QStringLiteral("xdotool"), arguments);
}

PointerInput::~PointerInput() {
    QCoreApplication::instance()->removeEventFilter(this);
    // A QProcess destroyed while running kills its program, so both are given up to 10 seconds
    // each to end first.
    for (QProcess *process : {&tool_, &marker_})
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(10000))
            ADD_FAILURE() << "xdotool did not finish";
}

std::unique_ptr<PointerInput> PointerInput::doubleClick(QPoint global, int delayMs) {
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<PointerInput>(new PointerInput(
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
         QString::number(global.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
         QStringLiteral("2"), QStringLiteral("--delay"), QString::number(delayMs),
         QStringLiteral("1")}));
}

// Call this once given() is true: the marker is a process of its own, and nothing here holds it
// back until the first one ends. delivered_ is not reset, so one object serves one mark.
void PointerInput::markEnd(QPoint global) {
    end_ = global;
    marker_.start(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// Installed on the application object, this sees the events of its widgets and windows; returning
// false lets each one go on to its receiver.
bool PointerInput::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::MouseMove &&
        static_cast<QMouseEvent *>(event)->globalPosition().toPoint() == end_)
        delivered_ = true;
    return false;
}

// Activation is asynchronous, so this does not wait: the caller repeats the call, with events
// processed in between, until it returns true.
bool takesInput(QWidget *window) {
    if (window->isActiveWindow())
        return true;
    window->activateWindow();
    return false;
}

} // namespace xserver
