# Content wiring: every bundle source folder (one with a bundle.json) becomes
# a bundle file through wwbundle, rebuilt only when a file it was made or
# checked from changes; the built-in resources are copied beside the game.

set(WW_CONTENT_TOOLS ${CMAKE_CURRENT_LIST_DIR}/content)
# Books the build does not check: the tests' fixture book has no pictures or
# sounds for its cards, on purpose.
set(WW_UNCHECKED_BOOKS fixture)
# Files made from the content's sources, a folder per bundle folder at its
# path under the content root; wwbundle packs them with the folder's own files.
set(WW_GENERATED_ROOT ${CMAKE_CURRENT_BINARY_DIR}/generated)
find_program(WW_PYTHON python3 REQUIRED)

# ww_bundle_name(<source folder> <out var>): the bundle's file name, as its
# bundle.json gives it; a changed manifest reconfigures.
function(ww_bundle_name source outVar)
  set(manifestFile ${source}/bundle.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifestFile})
  file(READ ${manifestFile} manifest)
  string(JSON bundleName ERROR_VARIABLE jsonError GET "${manifest}" bundle)
  if(jsonError)
    message(FATAL_ERROR "${manifestFile}: no \"bundle\" name (${jsonError})")
  endif()
  set(${outVar} ${bundleName} PARENT_SCOPE)
endfunction()

# ww_generate_for_bundle(<source folder> <content root> <bundle file> <out var>):
# the build steps that make a bundle folder's generated files; <out var> gets
# their stamp files, which the bundle's rule depends on. A book with a
# cards.json gets card pictures in its sprites folder and spoken words in its
# main one. Each step first removes <bundle file>: the bundle is made again
# after it anyway, and a step that fails must not leave the old one to play.
function(ww_generate_for_bundle source contentRoot bundleFile outVar)
  set(stamps)
  set(dropBundle ${CMAKE_COMMAND} -E rm -f ${bundleFile})
  get_filename_component(book ${source} DIRECTORY)
  get_filename_component(role ${source} NAME)
  file(RELATIVE_PATH relative ${contentRoot} ${source})
  set(out ${WW_GENERATED_ROOT}/${relative})
  set(stampDir ${CMAKE_CURRENT_BINARY_DIR}/generated-stamps/${relative})
  if(EXISTS ${book}/cards.json AND role STREQUAL "sprites")
    file(GLOB ownPictures CONFIGURE_DEPENDS ${source}/*.svg ${source}/*.png)
    set(emoji ${WW_CONTENT_TOOLS}/node_modules/@iconify-json)
    if(NOT EXISTS ${emoji}/fluent-emoji-flat/icons.json OR NOT EXISTS ${emoji}/noto/icons.json)
      message(FATAL_ERROR "${book}: the emoji sets for its card pictures are not installed in "
                          "${emoji}; run scripts/bootstrap")
    endif()
    add_custom_command(
      OUTPUT ${stampDir}/pictures.stamp
      COMMAND ${dropBundle}
      COMMAND ${WW_PYTHON} ${WW_CONTENT_TOOLS}/pictures.py --book ${book} --icons ${emoji}
              --out ${out} --stamp ${stampDir}/pictures.stamp
      DEPENDS ${WW_CONTENT_TOOLS}/pictures.py ${WW_CONTENT_TOOLS}/bookfiles.py ${book}/cards.json
              ${book}/main/zbLevel.txt ${ownPictures}
              ${emoji}/fluent-emoji-flat/icons.json ${emoji}/noto/icons.json
      COMMENT "Drawing the card pictures of ${relative}"
      VERBATIM)
    list(APPEND stamps ${stampDir}/pictures.stamp)
  endif()
  if((EXISTS ${book}/cards.json OR IS_DIRECTORY ${book}/recordings) AND role STREQUAL "main")
    # The publisher's recordings: in main/ as they are, in recordings/ for levelling.
    file(GLOB recordings CONFIGURE_DEPENDS ${source}/*.ogg ${source}/*.wav ${book}/recordings/*)
    add_custom_command(
      OUTPUT ${stampDir}/words.stamp
      COMMAND ${dropBundle}
      COMMAND ${WW_PYTHON} ${WW_CONTENT_TOOLS}/words.py --book ${book}
              --resources ${contentRoot}/resources --out ${out} --cache ${stampDir}/words
              --stamp ${stampDir}/words.stamp
      DEPENDS ${WW_CONTENT_TOOLS}/words.py ${WW_CONTENT_TOOLS}/audio.py
              ${WW_CONTENT_TOOLS}/bookfiles.py ${book}/cards.json ${source}/zbLevel.txt
              ${contentRoot}/resources/Data/specialword.plist ${recordings}
      COMMENT "Saying the words of ${relative}"
      VERBATIM)
    list(APPEND stamps ${stampDir}/words.stamp)
  endif()
  # The shared sounds: effects (and music) made from the recipes in the content root.
  if(relative STREQUAL "commonassets" AND EXISTS ${contentRoot}/effects/effects.json)
    add_custom_command(
      OUTPUT ${stampDir}/effects.stamp
      COMMAND ${dropBundle}
      COMMAND ${WW_PYTHON} ${WW_CONTENT_TOOLS}/effects.py --recipes ${contentRoot}/effects/effects.json
              --out ${out}/Effects --stamp ${stampDir}/effects.stamp
      DEPENDS ${WW_CONTENT_TOOLS}/effects.py ${WW_CONTENT_TOOLS}/audio.py
              ${WW_CONTENT_TOOLS}/bookfiles.py ${contentRoot}/effects/effects.json
      COMMENT "Making the sound effects"
      VERBATIM)
    list(APPEND stamps ${stampDir}/effects.stamp)
  endif()
  # The lines the games say to the child, in the voice of the words.
  if(relative STREQUAL "commonassets" AND EXISTS ${contentRoot}/spoken/lines.json)
    add_custom_command(
      OUTPUT ${stampDir}/lines.stamp
      COMMAND ${dropBundle}
      COMMAND ${WW_PYTHON} ${WW_CONTENT_TOOLS}/lines.py --lines ${contentRoot}/spoken/lines.json
              --out ${out}/Lines --cache ${stampDir}/lines --stamp ${stampDir}/lines.stamp
      DEPENDS ${WW_CONTENT_TOOLS}/lines.py ${WW_CONTENT_TOOLS}/words.py ${WW_CONTENT_TOOLS}/audio.py
              ${WW_CONTENT_TOOLS}/bookfiles.py ${contentRoot}/spoken/lines.json
      COMMENT "Saying the games' lines"
      VERBATIM)
    list(APPEND stamps ${stampDir}/lines.stamp)
  endif()
  if(relative STREQUAL "commonassets" AND IS_DIRECTORY ${contentRoot}/music)
    file(GLOB tunes CONFIGURE_DEPENDS ${contentRoot}/music/*.abc)
    add_custom_command(
      OUTPUT ${stampDir}/music.stamp
      COMMAND ${dropBundle}
      COMMAND ${WW_PYTHON} ${WW_CONTENT_TOOLS}/music.py --tunes ${contentRoot}/music
              --out ${out}/Music --stamp ${stampDir}/music.stamp
      DEPENDS ${WW_CONTENT_TOOLS}/music.py ${WW_CONTENT_TOOLS}/audio.py
              ${WW_CONTENT_TOOLS}/bookfiles.py ${tunes}
      COMMENT "Playing the music"
      VERBATIM)
    list(APPEND stamps ${stampDir}/music.stamp)
  endif()
  if(relative STREQUAL "commonsprites")
    add_custom_command(
      OUTPUT ${stampDir}/medals.stamp
      COMMAND ${dropBundle}
      COMMAND ${WW_PYTHON} ${WW_CONTENT_TOOLS}/medals.py --out ${out}/Medals
              --stamp ${stampDir}/medals.stamp
      DEPENDS ${WW_CONTENT_TOOLS}/medals.py ${WW_CONTENT_TOOLS}/bookfiles.py
      COMMENT "Drawing the review badges and achievement pictures"
      VERBATIM)
    list(APPEND stamps ${stampDir}/medals.stamp)
    add_custom_command(
      OUTPUT ${stampDir}/badges.stamp
      COMMAND ${dropBundle}
      COMMAND ${WW_PYTHON} ${WW_CONTENT_TOOLS}/badges.py --head ${source}/Robot/RobotHead.svg
              --out ${out}/Badges --stamp ${stampDir}/badges.stamp
      DEPENDS ${WW_CONTENT_TOOLS}/badges.py ${WW_CONTENT_TOOLS}/bookfiles.py
              ${source}/Robot/RobotHead.svg
      COMMENT "Drawing the robot's head for the children's badges"
      VERBATIM)
    list(APPEND stamps ${stampDir}/badges.stamp)
  endif()
  set(${outVar} ${stamps} PARENT_SCOPE)
endfunction()

# ww_bundle_tool_inputs(<out var>): what every bundle's rule is made with
# besides its own files. Not the wwbundle program, which links the whole game,
# but what of it the content is checked and packed with: the component schema
# (every type's fields and operations), which wwbundle rewrites only when it
# changes, and the libraries of the tool and of the engine below it. A change
# to game code that leaves the field tables as they were rebuilds no bundle.
function(ww_bundle_tool_inputs outVar)
  set(schema ${CMAKE_CURRENT_BINARY_DIR}/bundles/components.schema.json)
  # Ninja restats a custom command's output: one left as it was rebuilds nothing after it.
  add_custom_command(
    OUTPUT ${schema}
    COMMAND wwbundle schema ${schema}
    DEPENDS wwbundle
    COMMENT "Comparing the component schema"
    VERBATIM)

  # The static libraries ww_bundletool links, directly or not, short of the game's.
  get_property(game GLOBAL PROPERTY WW_GAME_MODULES)
  list(APPEND game ww_gamecore)
  set(inputs ${schema})
  set(seen)
  set(queue ww_bundletool)
  while(queue)
    list(POP_FRONT queue target)
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
      set(target ${aliased})
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(imported OR target IN_LIST seen OR target IN_LIST game)
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND inputs $<TARGET_FILE:${target}>)
    endif()
    foreach(link IN LISTS links)
      if(TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${outVar} ${inputs} PARENT_SCOPE)
endfunction()

# ww_add_bundle(<source folder> <output folder> <content root> <generated stamps>
#               <tool inputs> <out var>):
# a build rule for one bundle; <out var> gets the bundle file's path. It waits
# for every generator, since its files may refer to another bundle's generated
# ones (a template naming an effect), which the depfile only knows once built.
function(ww_add_bundle source outputDir contentRoot generated toolInputs outVar)
  ww_bundle_name(${source} bundleName)
  file(GLOB_RECURSE sourceFiles CONFIGURE_DEPENDS LIST_DIRECTORIES false ${source}/*)
  set(output ${outputDir}/${bundleName})
  # Files of other bundles that this one refers to come in through the depfile.
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/bundles/${bundleName}.d)
  add_custom_command(
    OUTPUT ${output}
    COMMAND wwbundle build ${source} ${output} --assets-root ${contentRoot} --depfile ${depfile}
            --generated-root ${WW_GENERATED_ROOT}
    DEPENDS ${toolInputs} ${sourceFiles} ${generated}
    DEPFILE ${depfile}
    COMMENT "Building bundle ${bundleName}"
    VERBATIM)
  set(${outVar} ${output} PARENT_SCOPE)
endfunction()

# ww_add_content(<content root> <game folder>): every bundle under the root
# into <game folder>/StreamingAssets (target ww_bundles) and the root's
# resources/ into <game folder>/resources (target ww_content_resources).
function(ww_add_content contentRoot gameDir)
  file(GLOB_RECURSE manifests CONFIGURE_DEPENDS ${contentRoot}/*/bundle.json)
  list(SORT manifests)
  ww_bundle_tool_inputs(toolInputs)
  set(bundleFiles)
  set(allStamps)
  foreach(manifest IN LISTS manifests)
    get_filename_component(folder ${manifest} DIRECTORY)
    ww_bundle_name(${folder} bundleName)
    ww_generate_for_bundle(${folder} ${contentRoot} ${gameDir}/StreamingAssets/${bundleName} stamps)
    list(APPEND allStamps ${stamps})
  endforeach()
  foreach(manifest IN LISTS manifests)
    get_filename_component(folder ${manifest} DIRECTORY)
    ww_add_bundle(${folder} ${gameDir}/StreamingAssets ${contentRoot} "${allStamps}"
                  "${toolInputs}" bundleFile)
    list(APPEND bundleFiles ${bundleFile})
  endforeach()

  # Dot files (.gitkeep) keep folders in the repository and are not resources.
  file(GLOB_RECURSE resourceFiles CONFIGURE_DEPENDS LIST_DIRECTORIES false
       RELATIVE ${contentRoot}/resources ${contentRoot}/resources/*)
  set(copies)
  foreach(relative IN LISTS resourceFiles)
    get_filename_component(leaf ${relative} NAME)
    if(leaf MATCHES "^\\.")
      continue()
    endif()
    if(leaf MATCHES "\\.svg$")
      # SVG art becomes a PNG at its own size, shrunk losslessly, as in the bundles.
      string(REGEX REPLACE "\\.svg$" ".png" png ${relative})
      set(copy ${gameDir}/resources/${png})
      get_filename_component(copyDir ${copy} DIRECTORY)
      add_custom_command(
        OUTPUT ${copy}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${copyDir}
        COMMAND rsvg-convert --format png --output ${copy} ${contentRoot}/resources/${relative}
        COMMAND optipng -quiet -o2 -strip all ${copy}
        DEPENDS ${contentRoot}/resources/${relative}
        COMMENT "Rasterising resource ${relative}"
        VERBATIM)
    else()
      set(copy ${gameDir}/resources/${relative})
      add_custom_command(
        OUTPUT ${copy}
        COMMAND ${CMAKE_COMMAND} -E copy ${contentRoot}/resources/${relative} ${copy}
        DEPENDS ${contentRoot}/resources/${relative}
        COMMENT "Copying resource ${relative}"
        VERBATIM)
    endif()
    list(APPEND copies ${copy})
  endforeach()
  add_custom_target(ww_content_resources ALL DEPENDS ${copies})

  # Every book is checked as the game will play it once its bundles are
  # built, so a broken book fails the build with check-book's messages.
  set(checks)
  file(GLOB bookMains CONFIGURE_DEPENDS ${contentRoot}/books/*/main/bundle.json)
  foreach(manifest IN LISTS bookMains)
    get_filename_component(folder ${manifest} DIRECTORY)
    ww_bundle_name(${folder} book)
    if(book IN_LIST WW_UNCHECKED_BOOKS)
      continue()
    endif()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/book-checks/${book}.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E rm -f ${stamp}
      COMMAND wwbundle check-book --book ${book} --streaming-assets ${gameDir}/StreamingAssets
              --resources ${gameDir}/resources
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${toolInputs} ${bundleFiles} ${copies}
      COMMENT "Checking the book ${book}"
      VERBATIM)
    list(APPEND checks ${stamp})
  endforeach()
  add_custom_target(ww_bundles ALL DEPENDS ${bundleFiles} ${checks})
endfunction()
