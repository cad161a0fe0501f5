#include "bots/BotCardGroup.h"
