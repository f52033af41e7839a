/*
 * Plays a network I/O unit on a thread of its own. The constructor listens before the thread
 * starts, so clients can connect at once; requests then read and write the shared mapping, which
 * the test inspects with coil and changes with setInput.
 */
#pragma once
// A network I/O unit for the tests: a libmodbus TCP server on 127.0.0.1
// with six coils (the outputs) and six discrete inputs, served one client
// at a time on a thread of its own.
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <modbus/modbus.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

class TestUnit {
public:
    TestUnit()
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port, which the Modbus server then takes over.
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        map_ = modbus_mapping_new(6, 6, 0, 0);
        ctx_ = modbus_new_tcp("127.0.0.1", port_);
        listen_ = modbus_tcp_listen(ctx_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    ~TestUnit()
    {
        // The flag and the shutdown end a waiting accept; clients should be disconnected first.
        // The join precedes the frees because the thread uses both objects.
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        thread_.join();
        modbus_free(ctx_);
        modbus_mapping_free(map_);
    }
    bool ok() const { return listen_ >= 0; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // Valid indexes are 0 to 5.
    int coil(int i) const { return map_->tab_bits[i]; }
    void setInput(int i, int level) { map_->tab_input_bits[i] = uint8_t(level); }

private:
    void serve()
    {
        while (!stop_) {
            int s = listen_;
            if (modbus_tcp_accept(ctx_, &s) < 0)
                break;
            uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
            for (;;) {
                const int n = modbus_receive(ctx_, query);
                if (n < 0)
                    break;
                if (n > 0)
                    modbus_reply(ctx_, query, n, map_);
            }
            modbus_close(ctx_);
        }
    }
    quint16 port_ = 0;
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    int listen_ = -1;
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

