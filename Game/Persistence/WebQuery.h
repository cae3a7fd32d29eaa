#pragma once
// The common shape of the statistics back-end's queries and reports: a
// counted object holding its request and the table its reply is read into.
// Every request starts by cancelling one still under way and clearing the
// table; every URL parameter value is percent-encoded, and the URLs (they
// carry tokens) are never logged.

#include "Core/IRefCounted.h"
#include "Game/Persistence/HTTPRequest.h"
#include "Game/Persistence/WebResponseTable.h"

#include <cstdint>
#include <string>

namespace game {

class IWebQueryServer;

class WebQuery : public core::RefCounted<core::IRefCounted> {
public:
    void* queryInterface(int interfaceId) override;

    // The game server the query works for (none: the local path).
    void setServer(IWebQueryServer* server) { m_server = server; }
    IWebQueryServer* getServer() const { return m_server; }

    // Advances the request while one is under way.
    void think();
    bool isBusy() const { return m_request.isBusy(); }
    HTTPRequest& getRequest() { return m_request; }

    const WebResponseTable& getTable() const { return m_table; }
    std::size_t getRowCount() const { return m_table.rowCount(); }
    std::size_t getColumnCount() const { return m_table.columnCount(); }
    bool getPair(std::size_t row, std::size_t column, std::string& name, std::string& value) const
    {
        return m_table.pair(row, column, name, value);
    }
    std::string getValue(std::size_t row, const std::string& column) const { return m_table.value(row, column); }

protected:
    explicit WebQuery(int interfaceId);
    ~WebQuery() override;

    // Cancels a request under way and clears the table.
    void begin();
    bool sendGet(const std::string& url, bool async) { return m_request.get(url, async); }

    // The reply of a completed GET, and a failed attempt (lastAttempt is
    // false while a retry is under way).
    virtual void onReply(const std::string& body) = 0;
    virtual void onFailure(const std::string& error, bool lastAttempt) = 0;

    // "auth=" and the server identity's token for the profile id.
    static std::string authParameter(std::int32_t profileId, bool flag);
    // The player of the profile id on the server: its index, or -1.
    int playerOf(std::uint32_t profileId);
    // "&gsa=" and the account token of the profile id's player; empty when
    // the server has no such player (and always on the local path, where
    // no account is signed in on a server).
    std::string accountParameter(std::uint32_t profileId, bool playerPath);

    IWebQueryServer* m_server = nullptr;
    WebResponseTable m_table;

private:
    class Request final : public HTTPRequest {
    public:
        explicit Request(WebQuery& owner) : m_owner(owner) {}

    protected:
        void onGetCompleted(const std::string& body) override;
        void onGetFailed(const std::string& error) override;

    private:
        WebQuery& m_owner;
    };

    int m_interfaceId;
    Request m_request;
};

} // namespace game
