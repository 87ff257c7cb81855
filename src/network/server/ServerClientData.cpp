/*
 * Takes a client from its greeting through login to delivered messages. SendGreeting opens the
 * exchange, TakeLogin checks the answer and confirms it, and HandleClientData sends each block of
 * received bytes to the step that the client's state calls for. In link mode the link does the
 * login and takes the packets instead. A refused client is dropped, and its record stays in place
 * for the server's pass to remove.
 */
#include "network/SocketHandshake.h"
#include "network/framing/EnginePacket.h"
#include "network/server/TvServer.h"
#include "network/sockets/NetworkEvents.h"
#include "network/sockets/TvSocket.h"
#include "runtime/diagnostics/Console.h"

void tvServer::Announce(tvSocket* client) {
    Network_PostConnectEvent(id_, client->id, client->port, int32_t(client->otherPort), client->address.c_str(), true);
}

void tvServer::SendGreeting(tvSocket* client) {
    if (IsWebSocket()) {
        client->SendWebSocket(kSocketGreeting, kSocketGreetingSize, false, false);
        return;
    }
    // A short send counts as a failure, as part of a greeting is of no use.
    if (client->Send(kSocketGreeting, kSocketGreetingSize) == int64_t(kSocketGreetingSize)) return;
    // The client can never log in: it goes at once rather than holding an id.
    g_DebugConsole->Output("send error\n");
    client->Drop();
}

void tvServer::TakeLogin(tvSocket* client, const uint8_t* bytes, size_t length) {
    // The length is tested first, so that the words at 0, 4 and 8 are read from a whole header.
    const bool login = length >= kEnginePacketHeader && Packet_GetWord(bytes) == kSocketLoginWords[0] &&
                       Packet_GetWord(bytes + 4) == kSocketLoginWords[1] && Packet_GetWord(bytes + 8) == kSocketLoginSize;
    if (!login) {
        g_DebugConsole->Output("ERROR: login failed\n");
        client->Drop();
        return;
    }
    uint8_t confirmation[kSocketConfirmationSize];
    Packet_PutWord(confirmation, kSocketConfirmationWords[0]);
    Packet_PutWord(confirmation + 4, kSocketConfirmationWords[1]);
    Packet_PutWord(confirmation + 8, kSocketConfirmationSize);
    if (IsWebSocket())
        client->SendWebSocket(confirmation, sizeof confirmation, false, false);
    else
        client->Send(confirmation, sizeof confirmation);
    // Announcing and the connected state belong together: Disconnect posts the closing event just
    // for a client in that state.
    Announce(client);
    client->state = eSocketState_connected;
}

void tvServer::HandleClientData(tvSocket* client, const uint8_t* bytes, size_t length, const int32_t* messageType) {
    if (link_) {
        if (client->state == eSocketState_awaitingLogin) {
            if (!link_->LogIn(client, bytes, length)) return client->Drop();
            client->state = eSocketState_connected;
        } else if (client->state == eSocketState_connected && !link_->Packet(client, bytes, length)) {
            client->Drop();
        }
        return;
    }
    // Datagram kinds have no login, so their bytes skip the state checks below and are delivered
    // at once.
    const bool datagram = !(kind_ == 0 || kind_ == 3 || IsWebSocket());
    if (!datagram && client->state == eSocketState_awaitingUpgrade) return UpgradeWebSocket(client, bytes, length);
    if (!datagram && client->state == eSocketState_awaitingLogin) return TakeLogin(client, bytes, length);
    if (!datagram && client->state != eSocketState_connected) return;
    // A datagram that carries a whole engine packet is delivered without its header.
    if (datagram && length > kEnginePacketHeader - 1 && Packet_HoldsWhole(bytes, length)) {
        // The length is read before the pointer moves, since it lies in the header being skipped.
        length = Packet_GetWord(bytes + 8);
        bytes += kEnginePacketHeader;
    }
    client->DeliverMessage(length, bytes, messageType);
}
