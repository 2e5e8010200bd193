/*
 * Routes a tool call to the code that answers it, by looking up its name in one constant table.
 * dispatch() asks handler() for the matching row, awaits the task that row returns and passes on
 * its result, or replies with an error result when no row matches. Tools that return their result
 * directly are wrapped by sync(), so every row has the same coroutine shape and dispatch() needs
 * no second path. The table is the only shared state, and it is not changed once built.
 */
#include "agent/MCPToolDispatch.h"

#include "agent/MCPDesignTools+AppStoreConnect.h"
#include "agent/MCPDesignTools+Artboards.h"
#include "agent/MCPDesignTools+Backgrounds.h"
#include "agent/MCPDesignTools+Catalogs.h"
#include "agent/MCPDesignTools+Context.h"
#include "agent/MCPDesignTools+DeviceScreenshot.h"
#include "agent/MCPDesignTools+Devices.h"
#include "agent/MCPDesignTools+Documents.h"
#include "agent/MCPDesignTools+Export.h"
#include "agent/MCPDesignTools+ImageBlocks.h"
#include "agent/MCPDesignTools+Localization.h"
#include "agent/MCPDesignTools+Metadata.h"
#include "agent/MCPDesignTools+ScreenshotFolders.h"
#include "agent/MCPDesignTools+Shapes.h"
#include "agent/MCPDesignTools+Templates.h"
#include "agent/MCPDesignTools+TextBlocks.h"

#include <QCoro/QCoroTask>
#include <map>

namespace MCPToolDispatch {

namespace {

// Gives this tool a row of its own, so a call to it gets this explanation instead of the "Unknown
// tool" error. It already returns a task, so its row needs no sync().
QCoro::Task<MCPToolResult> answerNoDynamicBackgrounds(MCPToolCall)
{
    co_return MCPToolResult::error("Dynamic Backgrounds are not available in this build of Glimmet.");
}

// One row per tool.
const std::map<std::string, Handler> &table()
{
    // Built on the first lookup and kept until the program exits, which lets handler() give out
    // pointers into it. Keys must be unique: a std::map built from a list keeps only one row per
    // key and drops a repeat without any error. A function that returns a plain result goes
    // through sync(), while one that returns a task is listed bare. The panoramas function takes
    // no argument, so a small lambda discards the call first.
    static const std::map<std::string, Handler> rows {
        { "app_get_context", sync(MCPDesignTools::appGetContext) },
        { "document_list", sync(MCPDesignTools::documentList) },
        { "document_open", MCPDesignTools::documentOpen },
        { "document_create", MCPDesignTools::documentCreate },
        { "document_snapshot", sync(MCPDesignTools::documentSnapshot) },
        { "document_save", sync(MCPDesignTools::documentSave) },
        { "document_close", sync(MCPDesignTools::documentClose) },
        { "design_list_artboards", sync(MCPDesignTools::designListArtboards) },
        { "design_get_artboard", sync(MCPDesignTools::designGetArtboard) },
        { "design_list_templates", MCPDesignTools::designListTemplates },
        { "design_get_template", MCPDesignTools::designGetTemplate },
        { "design_get_template_preview", MCPDesignTools::designGetTemplatePreview },
        { "design_list_dynamic_backgrounds", answerNoDynamicBackgrounds },
        { "design_list_panoramas", sync([](const MCPToolCall &) { return MCPDesignTools::designListPanoramas(); }) },
        { "design_list_size_presets", sync(MCPDesignTools::designListSizePresets) },
        { "design_list_device_assets", sync(MCPDesignTools::designListDeviceAssets) },
        { "design_create_artboard", sync(MCPDesignTools::designCreateArtboard) },
        { "design_delete_artboard", sync(MCPDesignTools::designDeleteArtboard) },
        { "design_rename_artboard", sync(MCPDesignTools::designRenameArtboard) },
        { "design_apply_template", MCPDesignTools::designApplyTemplate },
        { "design_set_background", MCPDesignTools::designSetBackground },
        { "design_upsert_text_block", sync(MCPDesignTools::designUpsertTextBlock) },
        { "design_remove_text_block", sync(MCPDesignTools::designRemoveTextBlock) },
        { "design_upsert_image_block", MCPDesignTools::designUpsertImageBlock },
        { "design_remove_image_block", sync(MCPDesignTools::designRemoveImageBlock) },
        { "design_upsert_shape_block", MCPDesignTools::designUpsertShapeBlock },
        { "design_upsert_device", sync(MCPDesignTools::designUpsertDevice) },
        { "design_set_device_screenshot", MCPDesignTools::designSetDeviceScreenshot },
        { "design_remove_device", sync(MCPDesignTools::designRemoveDevice) },
        { "design_link_screenshot_folder", sync(MCPDesignTools::designLinkScreenshotFolder) },
        { "design_refresh_screenshots", sync(MCPDesignTools::designRefreshScreenshots) },
        { "design_export_artboards", MCPDesignTools::designExportArtboards },
        { "design_export_preview", MCPDesignTools::designExportPreview },
        { "localization_list_languages", sync(MCPDesignTools::localizationListLanguages) },
        { "localization_set_base_language", sync(MCPDesignTools::localizationSetBaseLanguage) },
        { "localization_add_language", sync(MCPDesignTools::localizationAddLanguage) },
        { "localization_remove_language", sync(MCPDesignTools::localizationRemoveLanguage) },
        { "localization_set_translated_text", sync(MCPDesignTools::localizationSetTranslatedText) },
        { "localization_translate_artboard", sync(MCPDesignTools::localizationTranslateArtboard) },
        { "localization_get_metadata", sync(MCPDesignTools::localizationGetMetadata) },
        { "localization_set_metadata", sync(MCPDesignTools::localizationSetMetadata) },
        { "localization_list_metadata_languages", sync(MCPDesignTools::localizationListMetadataLanguages) },
        { "localization_translate_metadata", sync(MCPDesignTools::localizationTranslateMetadata) },
        { "asc_check_credentials", sync(MCPDesignTools::ascCheckCredentials) },
        { "asc_test_connection", MCPDesignTools::ascTestConnection },
        { "asc_list_apps", MCPDesignTools::ascListApps },
        { "asc_list_versions", MCPDesignTools::ascListVersions },
        { "asc_upload_screenshots", MCPDesignTools::ascUploadScreenshots },
        { "asc_upload_creative_asset", MCPDesignTools::ascUploadCreativeAsset },
        { "asc_upload_metadata", MCPDesignTools::ascUploadMetadata },
        { "asc_create_version", MCPDesignTools::ascCreateVersion },
    };
    return rows;
}

} // namespace

Handler sync(SyncHandler handler)
{
    // The lambda is itself a coroutine, and its frame refers to the captured handler through the
    // lambda object instead of holding a copy. The object must therefore outlive the run, which
    // holds for rows in the static table. There is no co_await inside, so the wrapped function
    // runs in one go and blocks its thread until it returns.
    return [handler = std::move(handler)](MCPToolCall call) -> QCoro::Task<MCPToolResult> { co_return handler(call); };
}

// The name is put in front unchanged: "asc_list_apps" gives a text starting "asc_list_apps is not
// available".
MCPToolResult unavailable(const std::string &name)
{
    return MCPToolResult::error(name + " is not available in this build of Glimmet.");
}

// The match is exact and case-sensitive, so "Document_List" finds nothing. The pointer refers to
// the table's own entry: callers may keep it but must not delete it.
const Handler *handler(const std::string &name)
{
    const auto &rows = table();
    const auto found = rows.find(name);
    return found == rows.end() ? nullptr : &found->second;
}

// Takes the call by value so that it lives in the coroutine frame, not in a caller's variable that
// may be gone after a suspension.
QCoro::Task<MCPToolResult> dispatch(MCPToolCall call)
{
    // The local variable hides the function of the same name, so the lookup has to be qualified.
    const Handler *handler = MCPToolDispatch::handler(call.name);
    if (!handler)
        co_return MCPToolResult::error("Unknown tool: " + call.name);
    // The call is moved away here, so its name must be read before this point, as the lookup and
    // the error text do. Nothing is caught, so an exception from a handler reaches whoever awaits
    // this task.
    co_return co_await (*handler)(std::move(call));
}

} // namespace MCPToolDispatch
