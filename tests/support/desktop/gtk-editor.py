#!/usr/bin/python3
# A GTK 3 text editor for the desktop tests: one text view in its own window, driven over standard input one
# command a line, each answered with "ok ..." or "error ...".
#   show X Y                 the window with its top left near X,Y (global logical pixels)
#   set TEXT                 the view's text (TEXT percent-encoded, as the Qt helper takes it)
#   select START LENGTH      selects that range of characters, gives the view the focus and activates the window;
#                            answers "ok X Y W H", the rectangle of the selection's first character on the screen
#   window                   answers "ok ID", the X window id
#   quit
import sys
import urllib.parse

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402,F401

window = Gtk.Window(title="gtk-editor")
window.set_default_size(640, 260)
view = Gtk.TextView()
view.set_wrap_mode(Gtk.WrapMode.WORD)
buffer = view.get_buffer()
window.add(view)
window.connect("destroy", Gtk.main_quit)


def answer(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def first_character_rect(start):
    where = view.get_iter_location(buffer.get_iter_at_offset(start))
    x, y = view.buffer_to_window_coords(Gtk.TextWindowType.WIDGET, where.x, where.y)
    origin = view.get_window(Gtk.TextWindowType.WIDGET).get_origin()
    return origin[1] + x, origin[2] + y, max(where.width, 1), where.height


def run(line):
    command, _, rest = line.partition(" ")
    if command == "show":
        x, y = (int(v) for v in rest.split())
        window.move(x, y)
        window.show_all()
        return "ok"
    if command == "set":
        buffer.set_text(urllib.parse.unquote(rest))
        return "ok"
    if command == "select":
        start, length = (int(v) for v in rest.split())
        buffer.select_range(buffer.get_iter_at_offset(start), buffer.get_iter_at_offset(start + length))
        window.present_with_time(GdkX11.x11_get_server_time(window.get_window()))
        view.grab_focus()
        view.scroll_to_iter(buffer.get_iter_at_offset(start), 0, False, 0, 0)
        while Gtk.events_pending():
            Gtk.main_iteration()
        return "ok %d %d %d %d" % first_character_rect(start)
    if command == "window":
        return "ok %d" % window.get_window().get_xid()
    if command == "quit":
        Gtk.main_quit()
        return "ok"
    return "error unknown command " + command


def on_input(source, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    try:
        answer(run(line.rstrip("\n")))
    except Exception as error:  # the test reads the reason
        answer("error " + str(error).replace("\n", " "))
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN, on_input)
Gtk.main()
