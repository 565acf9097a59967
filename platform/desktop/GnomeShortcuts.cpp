// GNOME's key bindings through GSettings.
#define G_SETTINGS_ENABLE_BACKEND
#include "platform/desktop/DesktopShortcuts.h"

#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <QFile>

#include <memory>

namespace vantrop::platform {
namespace {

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
template <class T> struct ObjectUnref {
    void operator()(T* p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T> using ObjectPtr = std::unique_ptr<T, ObjectUnref<T>>;

using SourcePtr = GPtr<GSettingsSchemaSource, g_settings_schema_source_unref>;
using SchemaPtr = GPtr<GSettingsSchema, g_settings_schema_unref>;
using KeyPtr = GPtr<GSettingsSchemaKey, g_settings_schema_key_unref>;
using VariantPtr = GPtr<GVariant, g_variant_unref>;
using StrvPtr = GPtr<gchar*, g_strfreev>;
using TextPtr = GPtr<gchar, freeText>;

constexpr const char* customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

QString text(const gchar* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

bool hasText(GSettingsSchema* schema, const char* key)
{
    if (!g_settings_schema_has_key(schema, key))
        return false;
    KeyPtr info(g_settings_schema_get_key(schema, key));
    return g_variant_type_equal(g_settings_schema_key_get_value_type(info.get()), G_VARIANT_TYPE_STRING);
}

// The accelerators of a value: one text or a list of texts.
QStringList accelerators(GVariant* value)
{
    QStringList list;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        list.append(text(g_variant_get_string(value, nullptr)));
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        const gchar** items = g_variant_get_strv(value, &count);
        for (gsize i = 0; i < count; ++i)
            list.append(text(items[i]));
        g_free(items);
    }
    return list;
}

void addBindings(QList<DesktopShortcut>& out, const QString& action, const QString& name, const QStringList& keys)
{
    for (const QString& accelerator : keys) {
        if (const auto combination = parseGtkAccelerator(accelerator))
            out.append({action, name, *combination});
    }
}

class GnomeShortcuts final : public DesktopShortcuts {
public:
    GnomeShortcuts(QString schemaDirectory, QString keyfile)
        : m_schemaDirectory(std::move(schemaDirectory)), m_keyfile(std::move(keyfile))
    {}

    QList<DesktopShortcut> enabledShortcuts() const override
    {
        QList<DesktopShortcut> out;
        SourcePtr source = schemaSource();
        if (!source)
            return out;
        ObjectPtr<GSettingsBackend> backend;
        if (!m_keyfile.isEmpty())
            backend.reset(g_keyfile_settings_backend_new(QFile::encodeName(m_keyfile).constData(), "/", nullptr));
        for (const QString& schemaId : gnomeKeybindingSchemas()) {
            SchemaPtr schema(g_settings_schema_source_lookup(source.get(), schemaId.toUtf8().constData(), TRUE));
            if (!schema || !g_settings_schema_get_path(schema.get()))
                continue;
            ObjectPtr<GSettings> settings(g_settings_new_full(schema.get(), backend.get(), nullptr));
            StrvPtr keys(g_settings_schema_list_keys(schema.get()));
            for (gchar** key = keys.get(); key && *key; ++key) {
                if (qstrcmp(*key, "custom-keybindings") == 0) {
                    addCustom(out, source.get(), backend.get(), settings.get());
                    continue;
                }
                KeyPtr info(g_settings_schema_get_key(schema.get(), *key));
                VariantPtr value(g_settings_get_value(settings.get(), *key));
                const QString summary = text(g_settings_schema_key_get_summary(info.get()));
                addBindings(out, schemaId + QLatin1Char('/') + text(*key), summary.isEmpty() ? text(*key) : summary,
                            accelerators(value.get()));
            }
        }
        return out;
    }

private:
    QString m_schemaDirectory;
    QString m_keyfile;

    SourcePtr schemaSource() const
    {
        GSettingsSchemaSource* installed = g_settings_schema_source_get_default(); // not ours to free
        if (m_schemaDirectory.isEmpty())
            return SourcePtr(installed ? g_settings_schema_source_ref(installed) : nullptr);
        GError* error = nullptr;
        SourcePtr source(g_settings_schema_source_new_from_directory(QFile::encodeName(m_schemaDirectory).constData(),
                                                                     installed, FALSE, &error));
        g_clear_error(&error);
        return source;
    }

    // The user's own bindings: a list of paths, each a relocatable schema with a name and a binding.
    static void addCustom(QList<DesktopShortcut>& out, GSettingsSchemaSource* source, GSettingsBackend* backend,
                          GSettings* mediaKeys)
    {
        SchemaPtr schema(g_settings_schema_source_lookup(source, customSchema, TRUE));
        // GSettings aborts the process on a key that its schema lacks or of another type: check both first.
        if (!schema || !hasText(schema.get(), "name") || !hasText(schema.get(), "binding"))
            return;
        VariantPtr list(g_settings_get_value(mediaKeys, "custom-keybindings"));
        if (!g_variant_is_of_type(list.get(), G_VARIANT_TYPE_STRING_ARRAY))
            return;
        StrvPtr paths(g_variant_dup_strv(list.get(), nullptr));
        for (gchar** path = paths.get(); path && *path; ++path) {
            const QByteArray p(*path);
            if (!p.startsWith('/') || !p.endsWith('/') || p.contains("//"))
                continue; // g_settings_new_full aborts on an invalid path
            ObjectPtr<GSettings> custom(g_settings_new_full(schema.get(), backend, *path));
            TextPtr name(g_settings_get_string(custom.get(), "name"));
            TextPtr binding(g_settings_get_string(custom.get(), "binding"));
            addBindings(out, QLatin1String(customSchema) + QLatin1Char('/') + text(*path), text(name.get()),
                        {text(binding.get())});
        }
    }
};

} // namespace

QStringList gnomeKeybindingSchemas()
{
    return {QStringLiteral("org.gnome.desktop.wm.keybindings"), QStringLiteral("org.gnome.mutter.keybindings"),
            QStringLiteral("org.gnome.shell.keybindings"),
            QStringLiteral("org.gnome.settings-daemon.plugins.media-keys")};
}

std::unique_ptr<DesktopShortcuts> makeGnomeShortcuts(const QString& schemaDirectory, const QString& keyfile)
{
    return std::make_unique<GnomeShortcuts>(schemaDirectory, keyfile);
}

} // namespace vantrop::platform
