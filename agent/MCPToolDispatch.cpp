#include "agent/MCPToolDispatch.h"

#include <QCoro/QCoroTask>
#include <map>

namespace MCPToolDispatch {

namespace {

QCoro::Task<MCPToolResult> answerUnavailable(MCPToolCall call)
{
    co_return unavailable(call.name);
}

QCoro::Task<MCPToolResult> answerNoDynamicBackgrounds(MCPToolCall)
{
    co_return MCPToolResult::error("Dynamic Backgrounds are not available in this build of Glimmet.");
}

// One row per tool; a tool's handler replaces answerUnavailable in its row.
const std::map<std::string, Handler> &table()
{
    static const std::map<std::string, Handler> rows {
        { "app_get_context", answerUnavailable },
        { "document_list", answerUnavailable },
        { "document_open", answerUnavailable },
        { "document_create", answerUnavailable },
        { "document_snapshot", answerUnavailable },
        { "document_save", answerUnavailable },
        { "document_close", answerUnavailable },
        { "design_list_artboards", answerUnavailable },
        { "design_get_artboard", answerUnavailable },
        { "design_list_templates", answerUnavailable },
        { "design_get_template", answerUnavailable },
        { "design_get_template_preview", answerUnavailable },
        { "design_list_dynamic_backgrounds", answerNoDynamicBackgrounds },
        { "design_list_panoramas", answerUnavailable },
        { "design_list_size_presets", answerUnavailable },
        { "design_list_device_assets", answerUnavailable },
        { "design_create_artboard", answerUnavailable },
        { "design_delete_artboard", answerUnavailable },
        { "design_rename_artboard", answerUnavailable },
        { "design_apply_template", answerUnavailable },
        { "design_set_background", answerUnavailable },
        { "design_upsert_text_block", answerUnavailable },
        { "design_remove_text_block", answerUnavailable },
        { "design_upsert_image_block", answerUnavailable },
        { "design_remove_image_block", answerUnavailable },
        { "design_upsert_shape_block", answerUnavailable },
        { "design_upsert_device", answerUnavailable },
        { "design_set_device_screenshot", answerUnavailable },
        { "design_remove_device", answerUnavailable },
        { "design_link_screenshot_folder", answerUnavailable },
        { "design_refresh_screenshots", answerUnavailable },
        { "design_export_artboards", answerUnavailable },
        { "design_export_preview", answerUnavailable },
        // The localization and App Store Connect tools come with their own features.
        { "localization_list_languages", answerUnavailable },
        { "localization_set_base_language", answerUnavailable },
        { "localization_add_language", answerUnavailable },
        { "localization_remove_language", answerUnavailable },
        { "localization_set_translated_text", answerUnavailable },
        { "localization_translate_artboard", answerUnavailable },
        { "localization_get_metadata", answerUnavailable },
        { "localization_set_metadata", answerUnavailable },
        { "localization_list_metadata_languages", answerUnavailable },
        { "localization_translate_metadata", answerUnavailable },
        { "asc_check_credentials", answerUnavailable },
        { "asc_test_connection", answerUnavailable },
        { "asc_list_apps", answerUnavailable },
        { "asc_list_versions", answerUnavailable },
        { "asc_upload_screenshots", answerUnavailable },
        { "asc_upload_creative_asset", answerUnavailable },
        { "asc_upload_metadata", answerUnavailable },
        { "asc_create_version", answerUnavailable },
    };
    return rows;
}

} // namespace

Handler sync(SyncHandler handler)
{
    return [handler = std::move(handler)](MCPToolCall call) -> QCoro::Task<MCPToolResult> { co_return handler(call); };
}

MCPToolResult unavailable(const std::string &name)
{
    return MCPToolResult::error(name + " is not available in this build of Glimmet.");
}

const Handler *handler(const std::string &name)
{
    const auto &rows = table();
    const auto found = rows.find(name);
    return found == rows.end() ? nullptr : &found->second;
}

QCoro::Task<MCPToolResult> dispatch(MCPToolCall call)
{
    const Handler *handler = MCPToolDispatch::handler(call.name);
    if (!handler)
        co_return MCPToolResult::error("Unknown tool: " + call.name);
    co_return co_await (*handler)(std::move(call));
}

} // namespace MCPToolDispatch
