#include "core/lazy_library.h"

#include <dlfcn.h>

LazyLibrary::LazyLibrary(const char* fileName) {
    m_handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) m_error = QStringLiteral("无法载入 %1：%2").arg(QString::fromUtf8(fileName), QString::fromUtf8(::dlerror()));
}

void* LazyLibrary::symbol(const char* name) {
    if (!m_handle) return nullptr;
    void* found = ::dlsym(m_handle, name);
    if (!found && m_error.isNull()) m_error = QString::fromUtf8(::dlerror());
    return found;
}
