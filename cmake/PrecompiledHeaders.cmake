# Precompiled headers. Parsing the Qt and standard headers is most of a typical compile here:
# each library precompiles those it can see, and every test reuses the test support library's.
# QV_PCH=OFF builds without them, which shows a file that does not include what it uses.
option(QV_PCH "Precompile the Qt and standard headers most files include" ON)

set(QV_PCH_CORE
    <algorithm> <functional> <memory> <optional> <stdexcept> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QList> <QLocale> <QObject> <QRegularExpression> <QString> <QStringList>
    <QTimer> <QVariant>)
set(QV_PCH_SQL <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord>)
set(QV_PCH_WIDGETS
    <QAction> <QApplication> <QComboBox> <QDialog> <QHBoxLayout> <QHeaderView> <QKeyEvent>
    <QLabel> <QLineEdit> <QMenu> <QPushButton> <QTableView> <QVBoxLayout> <QWidget>)
# A target with fewer files than this spends more on its own precompiled header than it saves.
set(QV_PCH_MIN_SOURCES 4)

# qv_qt_modules(TARGET VAR): in VAR, the Qt modules TARGET compiles against: its own links and
# what the project's libraries it links pass on.
function(qv_qt_modules target var)
    set(modules "")
    set(seen "")
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current STREQUAL target)
            get_target_property(links ${current} LINK_LIBRARIES)
        else()
            get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
        endif()
        foreach(lib IN LISTS links)
            if(lib MATCHES "^Qt6::([A-Za-z]+)$")
                list(APPEND modules ${CMAKE_MATCH_1})
            elseif(TARGET "${lib}")
                get_target_property(imported ${lib} IMPORTED)
                if(NOT imported)
                    list(APPEND queue ${lib})
                endif()
            endif()
        endforeach()
    endwhile()
    set(${var} ${modules} PARENT_SCOPE)
endfunction()

function(qv_precompile target)
    qv_qt_modules(${target} modules)
    set(headers ${QV_PCH_CORE})
    if(Sql IN_LIST modules)
        list(APPEND headers ${QV_PCH_SQL})
    endif()
    if(Widgets IN_LIST modules)
        list(APPEND headers ${QV_PCH_WIDGETS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(qv_targets_of dir var)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        qv_targets_of(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${var} ${targets} PARENT_SCOPE)
endfunction()

# qv_precompile_all(): every library and program gets its precompiled header, the tests (marked
# by qv_add_test) the test support library's.
function(qv_precompile_all)
    if(NOT QV_PCH)
        return()
    endif()
    get_property(tests GLOBAL PROPERTY QV_TEST_TARGETS)
    qv_targets_of(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        if(target IN_LIST tests)
            target_precompile_headers(${target} REUSE_FROM test_support)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources count)
        if(count GREATER_EQUAL QV_PCH_MIN_SOURCES OR target STREQUAL test_support)
            qv_precompile(${target})
        endif()
    endforeach()
endfunction()
