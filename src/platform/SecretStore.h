#pragma once
// The desktop's secret store: small secrets kept by name outside the game's
// own files (the save, the log), such as a login session.
//
// Contract, for every implementation:
// - store(name, label, secret) keeps secret under name, replacing what was
//   kept there; forget(name) drops it; lookup(name, done) answers what is
//   kept under name, or nothing.
// - Answers arrive later on the main thread, never inside the call.
// - Operations take effect in the order they were asked: a lookup asked
//   after a store answers the stored secret, one asked after a forget
//   answers nothing.
// - A secret is never written to the log, nor anywhere in the data folder.
// - A failure (no store reachable, the store refused) is a log line; a
//   lookup then answers nothing. Nothing is raised to the caller.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class SecretStore {
public:
    using Found = std::function<void(std::optional<std::string> secret)>;
    virtual ~SecretStore() = default;

    // label: what the desktop's keyring manager shows for the entry.
    virtual void store(const std::string& name, const std::string& label, const std::string& secret) = 0;
    virtual void lookup(const std::string& name, Found done) = 0;
    virtual void forget(const std::string& name) = 0;
    // Whether what is stored outlives the program.
    virtual bool keepsAcrossRestarts() const = 0;
};

// Where no secret service can be reached: secrets live in memory for the run
// only, so nothing outlives the program. The first store writes a log line
// saying that it will not be kept.
class LocalSecretStore : public SecretStore {
public:
    LocalSecretStore();
    ~LocalSecretStore() override;
    LocalSecretStore(const LocalSecretStore&) = delete;
    LocalSecretStore& operator=(const LocalSecretStore&) = delete;

    void store(const std::string& name, const std::string& label, const std::string& secret) override;
    void lookup(const std::string& name, Found done) override;
    void forget(const std::string& name) override;
    bool keepsAcrossRestarts() const override { return false; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The desktop's secret service (the freedesktop Secret Service over D-Bus:
// GNOME Keyring, KWallet), through libsecret, loaded when first used. The
// entries go to the default collection (the login keyring), under the
// schema "org.rummy.Secret" with the one attribute "name". Every call runs
// on a worker thread in the order asked, so the frame loop never waits for
// D-Bus or for a keyring's unlock prompt; the destructor waits for the
// operations still queued (a forget asked just before quitting is done).
// When libsecret cannot be loaded or the service refuses, a log line says
// so and the secret is simply not kept.
class DesktopSecretStore : public SecretStore {
public:
    DesktopSecretStore();
    ~DesktopSecretStore() override;
    DesktopSecretStore(const DesktopSecretStore&) = delete;
    DesktopSecretStore& operator=(const DesktopSecretStore&) = delete;

    void store(const std::string& name, const std::string& label, const std::string& secret) override;
    void lookup(const std::string& name, Found done) override;
    void forget(const std::string& name) override;
    bool keepsAcrossRestarts() const override { return true; }

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
    uint64_t ticker_ = 0;
};

// The program's store: the desktop's when a D-Bus session bus can be
// reached, the local one otherwise (a log line says that nothing is kept).
SecretStore& secretStore();
void setSecretStore(std::unique_ptr<SecretStore> impl);

}  // namespace platform
