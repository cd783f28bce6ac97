#pragma once

class TDataModule5;
class Prompter;
struct Session;

// What every window is given: the database, the shared values and the way to
// ask the operator.
struct AppContext final {
    TDataModule5& db;
    Session& session;
    Prompter& prompter;
};
