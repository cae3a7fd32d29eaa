/*
 * Holds the one registration table, built on the first call.
 */
#include "IO/Network/NetServices.h"

namespace net {

NetServices& netServices()
{
    static NetServices services;
    return services;
}

} // namespace net
