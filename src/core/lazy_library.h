#pragma once

#include <QFile>
#include <QString>

// A shared library the program loads the first time a shop uses what it is
// for, instead of at every launch: the PostgreSQL client (a till on a file
// never needs it, nor the Kerberos, LDAP and TLS libraries it brings) and
// the print service's client (only receipt queues use it). Linked at start,
// the two dozen libraries they pull in cost every launch about ten
// milliseconds of loading and symbol look-ups.
//
// A list of functions X(name) becomes a table of pointers of the functions'
// own types, filled from the library:
//
//   #define MY_FUNCTIONS(X) X(PQstatus) X(PQexec)
//   struct MyApi { MY_FUNCTIONS(XINGLAN_LAZY_POINTER) };
//   const MyApi* api = LoadLazyApi<MyApi>("libpq.so.5", [](LazyLibrary& l, MyApi& a) {
//       MY_FUNCTIONS(XINGLAN_LAZY_RESOLVE) });
#define XINGLAN_LAZY_POINTER(name) decltype(&::name) name = nullptr;
#define XINGLAN_LAZY_RESOLVE(name) library.resolve(api.name, #name);

class LazyLibrary final {
public:
    // Loads the library (RTLD_LOCAL: its symbols stay its own). error() says
    // why not when it could not be loaded or a function is missing.
    explicit LazyLibrary(const char* fileName);
    bool ok() const { return m_error.isNull(); }
    const QString& error() const { return m_error; }

    template <class Function>
    void resolve(Function& pointer, const char* name) {
        pointer = reinterpret_cast<Function>(symbol(name));
    }

private:
    void* symbol(const char* name);

    void* m_handle = nullptr;
    QString m_error;
};

// The table of Api, loaded from fileName the first time it is asked for and
// kept for the life of the program; null when the library cannot be loaded,
// with the reason in *error.
template <class Api, class Fill>
const Api* LoadLazyApi(const char* fileName, Fill fill, QString* error) {
    struct Loaded {
        Api api;
        QString error;
    };
    static const Loaded loaded = [&] {
        Loaded result;
        LazyLibrary library(fileName);
        if (library.ok()) fill(library, result.api);
        result.error = library.error();
        return result;
    }();
    if (!loaded.error.isNull()) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

// The file of one of the program's own modules (libxinglan-charts.so …):
// parts of the program built as shared libraries of their own, so that the
// toolkit's libraries they use (charts, network) are loaded with them when
// first needed, not at every launch. Installed, they live in the program's
// library folder beside its bin folder; in a build tree, in its modules folder.
QString ModuleFile(const QString& fileName);

// The interface a module hands out from its one exported function `entry`
// (`extern "C" const Api* entry()`), loaded the first time it is asked for
// and kept for the life of the program (one module per Api type); null when
// the module cannot be loaded, with the reason in *error.
template <class Api>
const Api* LoadModule(const char* fileName, const char* entry, QString* error) {
    struct Entry {
        const Api* (*get)() = nullptr;
    };
    static const QByteArray path = QFile::encodeName(ModuleFile(QString::fromUtf8(fileName)));
    const Entry* found = LoadLazyApi<Entry>(
        path.constData(), [entry](LazyLibrary& library, Entry& api) { library.resolve(api.get, entry); }, error);
    return found ? found->get() : nullptr;
}
