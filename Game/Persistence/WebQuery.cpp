/*
 * Carries a back-end request from start to reply. A derived query calls begin, builds its URL with
 * the parameter helpers and hands it to sendGet; the request's callbacks then pass the body or the
 * error to the derived onReply or onFailure. m_server may be null, in which case the player
 * lookups find no one.
 */
#include "Game/Persistence/WebQuery.h"

#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/IWebQueryServer.h"
#include "Game/Persistence/WebQueryText.h"

namespace game {

WebQuery::WebQuery(int interfaceId) : m_interfaceId(interfaceId), m_request(*this) {}

WebQuery::~WebQuery()
{
    // The request holds a reference to this object, so it is stopped before the members go.
    m_request.cancel();
}

void* WebQuery::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == m_interfaceId)
        return static_cast<core::IRefCounted*>(this);
    return nullptr;
}

void WebQuery::think()
{
    if (m_request.isBusy())
        m_request.think();
}

void WebQuery::begin()
{
    if (m_request.isBusy())
        m_request.cancel();
    m_table.clear();
}

std::string WebQuery::authParameter(std::int32_t profileId, bool flag)
{
    // Without an identity object the parameter is still sent, as "auth=" with nothing after it.
    return "auth=" + encodeQueryValue(g_gameSpyAuth ? g_gameSpyAuth->getToken(profileId, flag) : std::string());
}

int WebQuery::playerOf(std::uint32_t profileId)
{
    int index = -1;
    std::string token;
    if (!m_server || !m_server->findPlayer(profileId, index, token))
        return -1;
    return index;
}

std::string WebQuery::accountParameter(std::uint32_t profileId, bool playerPath)
{
    int index = -1;
    std::string token;
    if (!playerPath || !m_server || !m_server->findPlayer(profileId, index, token))
        return std::string();
    return "&gsa=" + encodeQueryValue(token);
}

void WebQuery::Request::onGetCompleted(const std::string& body)
{
    HTTPRequest::onGetCompleted(body);
    m_owner.onReply(body);
}

void WebQuery::Request::onGetFailed(const std::string& error)
{
    // The base handler runs first, so that isBusy already reflects a retry when it is read below.
    HTTPRequest::onGetFailed(error);
    // A retry under way keeps the request busy.
    m_owner.onFailure(error, !isBusy());
}

} // namespace game
