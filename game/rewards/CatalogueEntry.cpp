/*
 * Frees a global's list: the global is tested before it is read, and keeps the stale id
 * afterwards.
 */
#include "rewards/CatalogueEntry.h"

#include "data/structures/DSValue.h"

namespace game {

void DestroyGlobalList(const Code& code, const GlobalName& global) {
    if (!code.Call<"variable_global_exists">(global.name()).Truth()) return;
    const Value list = code.Get(global);
    if (code.Call<"ds_exists">(list, DS_TYPE_LIST).Truth()) code.Call<"ds_list_destroy">(list);
}

}  // namespace game
