// Starts tests/support/http_test_server.py for a test and stops it afterwards.
// The server serves the files of a folder of its own that the test writes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

extern char** environ;

namespace testing_support {

class HttpTestServer {
public:
    /// Starts `script` (a server of tests/, by default the file server) for the test called `name`.
    explicit HttpTestServer(const std::string& name, const std::string& script = "support/http_test_server.py") {
        folder_ = std::filesystem::temp_directory_path() / ("brickvolley-http-" + name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string python = BRICKVOLLEY_PYTHON3;
        std::string program = std::string(BRICKVOLLEY_TEST_DIR) + "/" + script;
        std::string dirFlag = "--dir";
        std::string dir = folder_.string();
        char* argv[] = {python.data(), program.data(), dirFlag.data(), dir.data(), nullptr};
        const int error = posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (error != 0) throw std::runtime_error("cannot start the test server");
        FILE* stream = fdopen(out[0], "r");
        if (fscanf(stream, "%d", &port_) != 1) port_ = 0;
        fclose(stream);
        if (port_ == 0) throw std::runtime_error("the test server gave no port");
    }
    ~HttpTestServer() {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    /// The address of a path on the server, e.g. Url("/file/settings.json").
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    /// Writes a file the server serves under /file/NAME.
    void Serve(const std::string& name, const std::string& text) const {
        const auto temporary = folder_ / (name + ".tmp");
        std::ofstream(temporary) << text;
        std::filesystem::rename(temporary, folder_ / name);
    }
    void Remove(const std::string& name) const { std::filesystem::remove(folder_ / name); }
    int port() const { return port_; }

private:
    std::filesystem::path folder_;
    pid_t pid_ = 0;
    int port_ = 0;
};

/// A local port nothing listens on: bound, then closed again.
inline int ClosedPort() {
    const int socketId = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(socketId, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length);
    close(socketId);
    return ntohs(address.sin_port);
}

}  // namespace testing_support
