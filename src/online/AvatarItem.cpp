/*
 * Passes the clicked entry's id to UserDP, if one exists.
 */
#include "online/AvatarItem.h"

#include "online/UserDP.h"

void AvatarItem::onClick() {
    if (UserDP::instance) UserDP::instance->setDp(id);
}
