/*
 * Opens shared libraries with dlopen and looks up their functions, keeping the first reason a load
 * or look-up failed, and finds the file of one of the program's own modules beside the running
 * program, or in the build tree.
 */
#include "core/lazy_library.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

LazyLibrary::LazyLibrary(const char* fileName) {
    m_handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) m_error = QStringLiteral("无法载入 %1：%2").arg(QString::fromUtf8(fileName), QString::fromUtf8(::dlerror()));
}

void* LazyLibrary::symbol(const char* name) {
    if (!m_handle) return nullptr;
    void* found = ::dlsym(m_handle, name);
    // Only the first missing function's reason is kept, so error() names the first pointer of a
    // table that could not be filled.
    if (!found && m_error.isNull()) m_error = QString::fromUtf8(::dlerror());
    return found;
}

QString ModuleFile(const QString& fileName) {
    // The program's path comes from /proc/self/exe, so modules are found from the binary itself
    // whatever the working folder.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString installed =
        QFileInfo(program).absolutePath() + QStringLiteral("/" XINGLAN_MODULE_RELATIVE_DIR "/") + fileName;
#ifdef XINGLAN_BUILD_MODULE_DIR
    // A build tree's programs (the tests and benchmarks among them) are not
    // where an installed one is.
    if (!QFileInfo::exists(installed)) return QStringLiteral(XINGLAN_BUILD_MODULE_DIR "/") + fileName;
#endif
    return QDir::cleanPath(installed);
}
