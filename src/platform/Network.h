#pragma once
// The platform's own idea of network reachability: whether any network
// interface other than the loopback is up with an address. It says nothing
// about the internet itself (the game's connectivity probe does that).
namespace platform {

bool networkReachable();

}  // namespace platform
