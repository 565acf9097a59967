/*
 * Finds modules relative to the running program's file and loads them by absolute path,
 * independent of the working directory.
 */
#include "platform/posix/Modules.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#ifndef VANTROP_MODULE_DIR
#error "VANTROP_MODULE_DIR must name the modules' folder from the program's folder"
#endif

namespace vantrop::platform {

QString modulePath(const char* fileName)
{
    // Resolves the link to the real program file, whose folder the module path starts from.
    const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return program.absolutePath() + QLatin1String("/" VANTROP_MODULE_DIR "/") + QLatin1String(fileName);
}

void* openModule(const char* fileName, QString* error, bool global)
{
    void* handle =
        ::dlopen(QFile::encodeName(modulePath(fileName)).constData(), RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
    // Read at once, as a later dl call may replace the message.
    if (!handle && error)
        *error = QString::fromLocal8Bit(::dlerror());
    return handle;
}

} // namespace vantrop::platform
