/*
 * Turns socket news into maps and queues them as networking events. A map is described by triples
 * of key, number and text, with a null text marking a numeric value, and the count in front must
 * match the triples. A negative map id means that no map was made, and then nothing is posted.
 */
#include "network/sockets/NetworkEvents.h"

#include "data/structures/DSMapServices.h"
#include "network/AsyncRequest.h"
#include "network/sockets/SocketLock.h"
#include "runtime/threads/Mutex.h"

void Network_PostConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort, const char* ip,
                              bool connected) {
    // Six triples: "ip" passes a dummy 0.0 and its text, and a null address becomes an empty text.
    const int32_t map = DS_CreateMapFromPairs(6, "type", connected ? 1.0 : 2.0, nullptr, "id", double(serverId), nullptr,
                                              "socket", double(socketId), nullptr, "port", double(port), nullptr,
                                              "other_port", double(otherPort), nullptr, "ip", 0.0, ip ? ip : "");
    if (map >= 0) Async_PostMapEvent(map, kNetworkingEvent);
}

void Network_PostDataEvent(int32_t id, int32_t buffer, int32_t size, const char* ip, int32_t port,
                           const int32_t* messageType) {
    // The mutex is re-entrant, so a caller that already holds the socket lock can post from here.
    MutexLock lock(Socket_Mutex());
    const int32_t map =
        messageType ? DS_CreateMapFromPairs(7, "type", 3.0, nullptr, "id", double(id), nullptr, "buffer", double(buffer), nullptr,
                                            "size", double(size), nullptr, "ip", 0.0, ip ? ip : "", "port", double(port), nullptr,
                                            "message_type", double(*messageType), nullptr)
                    : DS_CreateMapFromPairs(6, "type", 3.0, nullptr, "id", double(id), nullptr, "buffer", double(buffer), nullptr,
                                            "size", double(size), nullptr, "ip", 0.0, ip ? ip : "", "port", double(port), nullptr);
    // A separate posting call takes the buffer id, so the buffer travels with the event and not
    // just as a number in the map.
    if (map >= 0) Async_PostMapEventWithBuffer(map, buffer, kNetworkingEvent);
}

void Network_PostConnectResult(int32_t id, bool succeeded, const char* ip, int32_t port) {
    MutexLock lock(Socket_Mutex());
    // The same id goes out under both "socket" and "id".
    const int32_t map = DS_CreateMapFromPairs(6, "type", 4.0, nullptr, "socket", double(id), nullptr, "id", double(id), nullptr,
                                              "succeeded", succeeded ? 1.0 : 0.0, nullptr, "ip", 0.0, ip ? ip : "", "port",
                                              double(port), nullptr);
    if (map >= 0) Async_PostMapEvent(map, kNetworkingEvent);
}
