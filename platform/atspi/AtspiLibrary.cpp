// The calls of libatspi that the field reader makes, each loading the library at its first use: the library and its
// X11 input libraries stay out of a process that never reads a field of another application. Without the library,
// atspi_init() fails and the other calls answer nothing. A call that the reader starts to use is added here.
#include <atspi/atspi.h>

#include <dlfcn.h>

namespace {

// The static local runs dlopen once, even with threads racing to the first call, and keeps a
// failure too: a library installed later is found only after a restart. Nothing closes the handle,
// so the function pointers taken from it stay valid.
void* atspiLibrary()
{
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a later call;
    // RTLD_LOCAL keeps the library's names out of the global scope, so they are reached through
    // this handle.
    static void* const library = ::dlopen("libatspi.so.0", RTLD_NOW | RTLD_LOCAL);
    return library;
}

// The library's function of that name, typed as its declaration; nullptr without the library.
template <typename Function> Function resolve(Function, const char* name)
{
    void* library = atspiLibrary();
    // Looking the name up in the handle finds the library's function, not the wrapper of the same
    // name below. A library that lacks the function also gives nullptr, so that one call falls
    // back as if there were no library.
    return library ? reinterpret_cast<Function>(::dlsym(library, name)) : nullptr;
}

} // namespace

namespace vantrop::platform {

// g_object_unref of the gobject that libatspi brings, so that the executable itself needs no gobject.
void atspiObjectUnref(void* object)
{
    // dlsym on a handle also searches the library's dependencies, which is how a gobject function
    // is found through libatspi.
    static const auto real =
        reinterpret_cast<void (*)(void*)>(atspiLibrary() ? ::dlsym(atspiLibrary(), "g_object_unref") : nullptr);
    // g_object_unref does not accept null, so callers may pass on a null result without testing
    // it.
    if (real && object)
        real(object);
}

} // namespace vantrop::platform

extern "C" {

int atspi_init(void)
{
    // &atspi_init names this wrapper itself, but only its type is used; the string selects the
    // function. The wrappers below work the same way, so the two names must agree.
    static const auto real = resolve(&atspi_init, "atspi_init");
    // 0 would mean success, so the fallback has to be non-zero.
    return real ? real() : -1;
}

void atspi_set_timeout(gint val, gint startup_time)
{
    static const auto real = resolve(&atspi_set_timeout, "atspi_set_timeout");
    if (real)
        real(val, startup_time);
}

AtspiAccessible* atspi_get_desktop(gint i)
{
    static const auto real = resolve(&atspi_get_desktop, "atspi_get_desktop");
    return real ? real(i) : nullptr;
}

AtspiAccessible* atspi_accessible_get_child_at_index(AtspiAccessible* obj, gint child_index, GError** error)
{
    static const auto real = resolve(&atspi_accessible_get_child_at_index, "atspi_accessible_get_child_at_index");
    // The fallback leaves error untouched, here and below: a nullptr result does not prove that an
    // error was set.
    return real ? real(obj, child_index, error) : nullptr;
}

gint atspi_accessible_get_child_count(AtspiAccessible* obj, GError** error)
{
    static const auto real = resolve(&atspi_accessible_get_child_count, "atspi_accessible_get_child_count");
    // With 0 children, a loop over the child indexes ends before its first call.
    return real ? real(obj, error) : 0;
}

AtspiComponent* atspi_accessible_get_component_iface(AtspiAccessible* obj)
{
    static const auto real = resolve(&atspi_accessible_get_component_iface, "atspi_accessible_get_component_iface");
    // nullptr is also the answer for an object without the interface, so callers need no separate
    // case for a missing library.
    return real ? real(obj) : nullptr;
}

AtspiEditableText* atspi_accessible_get_editable_text_iface(AtspiAccessible* obj)
{
    static const auto real =
        resolve(&atspi_accessible_get_editable_text_iface, "atspi_accessible_get_editable_text_iface");
    return real ? real(obj) : nullptr;
}

guint atspi_accessible_get_process_id(AtspiAccessible* accessible, GError** error)
{
    static const auto real = resolve(&atspi_accessible_get_process_id, "atspi_accessible_get_process_id");
    // 0 is no application's process id, so a comparison with a running application's id fails.
    return real ? real(accessible, error) : 0;
}

AtspiRole atspi_accessible_get_role(AtspiAccessible* obj, GError** error)
{
    static const auto real = resolve(&atspi_accessible_get_role, "atspi_accessible_get_role");
    return real ? real(obj, error) : ATSPI_ROLE_INVALID;
}

AtspiStateSet* atspi_accessible_get_state_set(AtspiAccessible* obj)
{
    static const auto real = resolve(&atspi_accessible_get_state_set, "atspi_accessible_get_state_set");
    return real ? real(obj) : nullptr;
}

AtspiText* atspi_accessible_get_text_iface(AtspiAccessible* obj)
{
    static const auto real = resolve(&atspi_accessible_get_text_iface, "atspi_accessible_get_text_iface");
    return real ? real(obj) : nullptr;
}

AtspiRect* atspi_component_get_extents(AtspiComponent* obj, AtspiCoordType ctype, GError** error)
{
    static const auto real = resolve(&atspi_component_get_extents, "atspi_component_get_extents");
    return real ? real(obj, ctype, error) : nullptr;
}

gboolean atspi_state_set_contains(AtspiStateSet* set, AtspiStateType state)
{
    static const auto real = resolve(&atspi_state_set_contains, "atspi_state_set_contains");
    // Without the library the set is not read, so the nullptr from atspi_accessible_get_state_set
    // can be passed here.
    return real ? real(set, state) : FALSE;
}

gboolean atspi_text_add_selection(AtspiText* obj, gint start_offset, gint end_offset, GError** error)
{
    static const auto real = resolve(&atspi_text_add_selection, "atspi_text_add_selection");
    return real ? real(obj, start_offset, end_offset, error) : FALSE;
}

gint atspi_text_get_caret_offset(AtspiText* obj, GError** error)
{
    static const auto real = resolve(&atspi_text_get_caret_offset, "atspi_text_get_caret_offset");
    // -1 and not 0, because 0 is a real caret position, before the first character.
    return real ? real(obj, error) : -1;
}

// The count is in Unicode characters, not UTF-16 units: a text of one emoji outside the basic
// plane counts 1 here but has a QString size of 2.
gint atspi_text_get_character_count(AtspiText* obj, GError** error)
{
    static const auto real = resolve(&atspi_text_get_character_count, "atspi_text_get_character_count");
    return real ? real(obj, error) : 0;
}

AtspiRect* atspi_text_get_character_extents(AtspiText* obj, gint offset, AtspiCoordType type, GError** error)
{
    static const auto real = resolve(&atspi_text_get_character_extents, "atspi_text_get_character_extents");
    // nullptr keeps "no rectangle" apart from an empty rectangle at the origin.
    return real ? real(obj, offset, type, error) : nullptr;
}

AtspiRect* atspi_text_get_range_extents(AtspiText* obj, gint start_offset, gint end_offset, AtspiCoordType type,
                                        GError** error)
{
    static const auto real = resolve(&atspi_text_get_range_extents, "atspi_text_get_range_extents");
    return real ? real(obj, start_offset, end_offset, type, error) : nullptr;
}

// Valid selection_num values for the calls below run from 0 to this count minus 1, so the fallback
// of 0 leaves none to ask for.
gint atspi_text_get_n_selections(AtspiText* obj, GError** error)
{
    static const auto real = resolve(&atspi_text_get_n_selections, "atspi_text_get_n_selections");
    return real ? real(obj, error) : 0;
}

AtspiRange* atspi_text_get_selection(AtspiText* obj, gint selection_num, GError** error)
{
    static const auto real = resolve(&atspi_text_get_selection, "atspi_text_get_selection");
    return real ? real(obj, selection_num, error) : nullptr;
}

gchar* atspi_text_get_text(AtspiText* obj, gint start_offset, gint end_offset, GError** error)
{
    static const auto real = resolve(&atspi_text_get_text, "atspi_text_get_text");
    // nullptr differs from the empty string of an empty field.
    return real ? real(obj, start_offset, end_offset, error) : nullptr;
}

gboolean atspi_text_remove_selection(AtspiText* obj, gint selection_num, GError** error)
{
    static const auto real = resolve(&atspi_text_remove_selection, "atspi_text_remove_selection");
    return real ? real(obj, selection_num, error) : FALSE;
}

gboolean atspi_text_set_caret_offset(AtspiText* obj, gint new_offset, GError** error)
{
    static const auto real = resolve(&atspi_text_set_caret_offset, "atspi_text_set_caret_offset");
    return real ? real(obj, new_offset, error) : FALSE;
}

// Changes a selection that exists already; a field without one needs atspi_text_add_selection.
gboolean atspi_text_set_selection(AtspiText* obj, gint selection_num, gint start_offset, gint end_offset,
                                  GError** error)
{
    static const auto real = resolve(&atspi_text_set_selection, "atspi_text_set_selection");
    return real ? real(obj, selection_num, start_offset, end_offset, error) : FALSE;
}

} // extern "C"
