// GNOME's key bindings through GSettings. gio is loaded at the first reading (dlopen), so a process that never
// asks carries neither gio nor gobject; without gio nothing is known. Only gio's headers are used here.
#define G_SETTINGS_ENABLE_BACKEND
#include "platform/desktop/DesktopShortcuts.h"

#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <QFile>

#include <dlfcn.h>

#include <memory>
#include <optional>

namespace vantrop::platform {
namespace {

// The calls of gio (and of the gobject it loads) that the reader makes, resolved once.
struct Gio {
    // Each decltype takes a function's type from gio's headers without using the function, so a
    // field always matches the declared signature and adds no link-time reference to gio.
    decltype(&g_settings_schema_source_get_default) sourceDefault;
    decltype(&g_settings_schema_source_ref) sourceRef;
    decltype(&g_settings_schema_source_unref) sourceUnref;
    decltype(&g_settings_schema_source_new_from_directory) sourceFromDirectory;
    decltype(&g_settings_schema_source_lookup) sourceLookup;
    decltype(&g_settings_schema_unref) schemaUnref;
    decltype(&g_settings_schema_get_path) schemaPath;
    decltype(&g_settings_schema_has_key) schemaHasKey;
    decltype(&g_settings_schema_get_key) schemaKey;
    decltype(&g_settings_schema_list_keys) schemaKeys;
    decltype(&g_settings_schema_key_unref) keyUnref;
    decltype(&g_settings_schema_key_get_value_type) keyType;
    decltype(&g_settings_schema_key_get_summary) keySummary;
    decltype(&g_settings_new_full) settingsNew;
    decltype(&g_settings_get_value) settingsValue;
    decltype(&g_settings_get_string) settingsString;
    decltype(&g_keyfile_settings_backend_new) keyfileBackend;
    decltype(&g_object_unref) objectUnref;
};

// The type of the field passed in decides the cast, so the name string and the field must belong
// to the same function; the compiler cannot check that pairing.
template <typename Function> bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// nullptr when gio cannot be loaded or lacks a call.
const Gio* gio()
{
    // A function-local static is initialised once, and a failure is kept like a success: if the
    // library is absent at the first call, later calls return nullptr without trying again.
    static const std::optional<Gio> calls = []() -> std::optional<Gio> {
        // The handle is never closed, because the pointers in the table have to stay valid until
        // the process ends.
        void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return std::nullopt;
        Gio g{};
        const bool complete = resolve(library, "g_settings_schema_source_get_default", g.sourceDefault) &&
                              resolve(library, "g_settings_schema_source_ref", g.sourceRef) &&
                              resolve(library, "g_settings_schema_source_unref", g.sourceUnref) &&
                              resolve(library, "g_settings_schema_source_new_from_directory", g.sourceFromDirectory) &&
                              resolve(library, "g_settings_schema_source_lookup", g.sourceLookup) &&
                              resolve(library, "g_settings_schema_unref", g.schemaUnref) &&
                              resolve(library, "g_settings_schema_get_path", g.schemaPath) &&
                              resolve(library, "g_settings_schema_has_key", g.schemaHasKey) &&
                              resolve(library, "g_settings_schema_get_key", g.schemaKey) &&
                              resolve(library, "g_settings_schema_list_keys", g.schemaKeys) &&
                              resolve(library, "g_settings_schema_key_unref", g.keyUnref) &&
                              resolve(library, "g_settings_schema_key_get_value_type", g.keyType) &&
                              resolve(library, "g_settings_schema_key_get_summary", g.keySummary) &&
                              resolve(library, "g_settings_new_full", g.settingsNew) &&
                              resolve(library, "g_settings_get_value", g.settingsValue) &&
                              resolve(library, "g_settings_get_string", g.settingsString) &&
                              resolve(library, "g_keyfile_settings_backend_new", g.keyfileBackend) &&
                              resolve(library, "g_object_unref", g.objectUnref); // gobject, gio's dependency
        return complete ? std::optional<Gio>(g) : std::nullopt;
    }();
    return calls ? &*calls : nullptr;
}

// The free function is a template argument and therefore has to be known at compile time. The
// pointers in the Gio table are not, which is why the small unref functions below wrap them;
// GLib's own g_variant_unref and g_strfreev are named directly.
template <class T, void (*Free)(T*)> struct GFree {
    void operator()(T* p) const
    {
        if (p)
            Free(p);
    }
};
template <class T, void (*Free)(T*)> using GPtr = std::unique_ptr<T, GFree<T, Free>>;

void freeText(gchar* p)
{
    g_free(p);
}
void unrefSource(GSettingsSchemaSource* p)
{
    // gio() is dereferenced unchecked here and in the other deleters: an object to release can
    // exist only if the table was resolved.
    gio()->sourceUnref(p);
}
void unrefSchema(GSettingsSchema* p)
{
    gio()->schemaUnref(p);
}
void unrefKey(GSettingsSchemaKey* p)
{
    gio()->keyUnref(p);
}
template <class T> struct ObjectUnref {
    void operator()(T* p) const
    {
        if (p)
            gio()->objectUnref(p);
    }
};
template <class T> using ObjectPtr = std::unique_ptr<T, ObjectUnref<T>>;

using SourcePtr = GPtr<GSettingsSchemaSource, unrefSource>;
using SchemaPtr = GPtr<GSettingsSchema, unrefSchema>;
using KeyPtr = GPtr<GSettingsSchemaKey, unrefKey>;
using VariantPtr = GPtr<GVariant, g_variant_unref>;
using StrvPtr = GPtr<gchar*, g_strfreev>;
using TextPtr = GPtr<gchar, freeText>;

constexpr const char* customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

QString text(const gchar* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// The presence check must come first, since asking a schema for a key it lacks is a programming
// error in GSettings. The type must be exactly a string, as g_settings_get_string demands.
bool hasText(GSettingsSchema* schema, const char* key)
{
    if (!gio()->schemaHasKey(schema, key))
        return false;
    KeyPtr info(gio()->schemaKey(schema, key));
    return g_variant_type_equal(gio()->keyType(info.get()), G_VARIANT_TYPE_STRING);
}

// The accelerators of a value: one text or a list of texts.
QStringList accelerators(GVariant* value)
{
    // A value of another type, such as a boolean or a number, leaves the list empty, so settings
    // that are not bindings add nothing.
    QStringList list;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        list.append(text(g_variant_get_string(value, nullptr)));
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        // g_variant_get_strv allocates only the array; the strings still belong to the value.
        // Hence the plain g_free below, where g_strfreev would free memory the variant owns.
        const gchar** items = g_variant_get_strv(value, &count);
        for (gsize i = 0; i < count; ++i)
            list.append(text(items[i]));
        g_free(items);
    }
    return list;
}

// Adds one entry per accelerator that parses, all with the same action and name. For example, the
// list "<Super>Left", "disabled" gives one entry, because "disabled" is no known key name.
void addBindings(QList<DesktopShortcut>& out, const QString& action, const QString& name, const QStringList& keys)
{
    for (const QString& accelerator : keys) {
        if (const auto combination = parseGtkAccelerator(accelerator))
            out.append({action, name, *combination});
    }
}

// Holds only the two path strings. The gio objects are made and released inside each
// enabledShortcuts() call, so no settings object outlives a reading.
class GnomeShortcuts final : public DesktopShortcuts {
public:
    GnomeShortcuts(QString schemaDirectory, QString keyfile)
        : m_schemaDirectory(std::move(schemaDirectory)), m_keyfile(std::move(keyfile))
    {}

    QList<DesktopShortcut> enabledShortcuts() const override
    {
        QList<DesktopShortcut> out;
        // This check has to stay ahead of everything else, as the helpers called from here use
        // gio() without testing it.
        if (!gio())
            return out;
        SourcePtr source = schemaSource();
        if (!source)
            return out;
        // Left null, the backend makes g_settings_new_full choose the default one. The same
        // backend goes to addCustom, so the custom bindings are read from the same store as the
        // rest.
        ObjectPtr<GSettingsBackend> backend;
        if (!m_keyfile.isEmpty())
            backend.reset(gio()->keyfileBackend(QFile::encodeName(m_keyfile).constData(), "/", nullptr));
        for (const QString& schemaId : gnomeKeybindingSchemas()) {
            // TRUE makes the lookup go on to parent sources, so a schema missing from the extra
            // folder is still found among the installed ones.
            SchemaPtr schema(gio()->sourceLookup(source.get(), schemaId.toUtf8().constData(), TRUE));
            // A schema without a path is relocatable, and g_settings_new_full cannot open it with
            // the null path passed below, so it is skipped like an absent one.
            if (!schema || !gio()->schemaPath(schema.get()))
                continue;
            ObjectPtr<GSettings> settings(gio()->settingsNew(schema.get(), backend.get(), nullptr));
            StrvPtr keys(gio()->schemaKeys(schema.get()));
            for (gchar** key = keys.get(); key && *key; ++key) {
                // The strings of this key are settings paths, not accelerators, so they are
                // followed instead of parsed.
                if (qstrcmp(*key, "custom-keybindings") == 0) {
                    addCustom(out, source.get(), backend.get(), settings.get());
                    continue;
                }
                // The key names come from the schema's own list, so neither this call nor the
                // value read can meet a missing key.
                KeyPtr info(gio()->schemaKey(schema.get(), *key));
                VariantPtr value(gio()->settingsValue(settings.get(), *key));
                const QString summary = text(gio()->keySummary(info.get()));
                // The key "close" of the first schema gives the action
                // "org.gnome.desktop.wm.keybindings/close"; its readable name is the schema's
                // summary, or "close" if there is none.
                addBindings(out, schemaId + QLatin1Char('/') + text(*key), summary.isEmpty() ? text(*key) : summary,
                            accelerators(value.get()));
            }
        }
        return out;
    }

private:
    QString m_schemaDirectory;
    QString m_keyfile;

    // The caller always receives a reference of its own. The default source is borrowed, so it
    // gets an extra reference that SourcePtr can drop. With an extra folder, the installed source
    // becomes the parent of the new one.
    SourcePtr schemaSource() const
    {
        GSettingsSchemaSource* installed = gio()->sourceDefault(); // not ours to free
        if (m_schemaDirectory.isEmpty())
            return SourcePtr(installed ? gio()->sourceRef(installed) : nullptr);
        GError* error = nullptr;
        SourcePtr source(
            gio()->sourceFromDirectory(QFile::encodeName(m_schemaDirectory).constData(), installed, FALSE, &error));
        // If the folder cannot be loaded, the source is null and the reading ends with an empty
        // list; the error is only freed, and clearing a null error does nothing.
        g_clear_error(&error);
        return source;
    }

    // The user's own bindings: a list of paths, each a relocatable schema with a name and a binding.
    static void addCustom(QList<DesktopShortcut>& out, GSettingsSchemaSource* source, GSettingsBackend* backend,
                          GSettings* mediaKeys)
    {
        SchemaPtr schema(gio()->sourceLookup(source, customSchema, TRUE));
        // GSettings aborts the process on a key that its schema lacks or of another type: check both first.
        if (!schema || !hasText(schema.get(), "name") || !hasText(schema.get(), "binding"))
            return;
        VariantPtr list(gio()->settingsValue(mediaKeys, "custom-keybindings"));
        if (!g_variant_is_of_type(list.get(), G_VARIANT_TYPE_STRING_ARRAY))
            return;
        // This is a deep copy, unlike the array in accelerators(), so StrvPtr frees the strings as
        // well as the array.
        StrvPtr paths(g_variant_dup_strv(list.get(), nullptr));
        for (gchar** path = paths.get(); path && *path; ++path) {
            const QByteArray p(*path);
            // A path must start and end with a slash and have no empty part: "/a/b/" passes, while
            // "a/b/" and "/a//b/" are skipped.
            if (!p.startsWith('/') || !p.endsWith('/') || p.contains("//"))
                continue; // g_settings_new_full aborts on an invalid path
            ObjectPtr<GSettings> custom(gio()->settingsNew(schema.get(), backend, *path));
            TextPtr name(gio()->settingsString(custom.get(), "name"));
            TextPtr binding(gio()->settingsString(custom.get(), "binding"));
            // The path keeps its slashes, so "/a/b/" yields an action ending in
            // "custom-keybinding//a/b/". A binding that is still empty does not parse and adds no
            // entry.
            addBindings(out, QLatin1String(customSchema) + QLatin1Char('/') + text(*path), text(name.get()),
                        {text(binding.get())});
        }
    }
};

} // namespace

// Shortcuts are returned in this schema order. The custom bindings are reached through the
// "custom-keybindings" key while a schema's keys are walked.
QStringList gnomeKeybindingSchemas()
{
    return {QStringLiteral("org.gnome.desktop.wm.keybindings"), QStringLiteral("org.gnome.mutter.keybindings"),
            QStringLiteral("org.gnome.shell.keybindings"),
            QStringLiteral("org.gnome.settings-daemon.plugins.media-keys")};
}

// Creating the reader does not load gio; that waits for the first enabledShortcuts() call.
std::unique_ptr<DesktopShortcuts> makeGnomeShortcuts(const QString& schemaDirectory, const QString& keyfile)
{
    return std::make_unique<GnomeShortcuts>(schemaDirectory, keyfile);
}

} // namespace vantrop::platform
