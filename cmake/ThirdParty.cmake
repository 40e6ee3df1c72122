# nlohmann/json is header-only. Only its own folder is exposed to the cross build, so no
# other Linux header can be picked up by mistake.
set(TALVO_THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third_party_include)
find_path(NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT NLOHMANN_JSON_DIR)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
file(COPY ${NLOHMANN_JSON_DIR}/nlohmann DESTINATION ${TALVO_THIRD_PARTY_INCLUDE})
