<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>AboutBox</name>
    <message>
        <source>Tavisto  Ver %1
%2

プログラムフォルダ: %3
設定ファイル: %4</source>
        <translation>Tavisto  Ver %1
%2

Program folder: %3
Settings file: %4</translation>
    </message>
    <message>
        <source>Tavistoについて</source>
        <translation>About Tavisto</translation>
    </message>
</context>
<context>
    <name>EditFile</name>
    <message>
        <source>編集用テキストファイルに書けない文字(U+EF00～U+EFFF)を含む名前があります ( %1 行目 )</source>
        <translation>A name contains characters that cannot be written to the edit file (U+EF00 to U+EFFF) ( line %1 )</translation>
    </message>
    <message>
        <source>編集用テキストファイルの操作に失敗しました (%1)</source>
        <translation>Writing the edit file failed (%1)</translation>
    </message>
    <message>
        <source>編集用テキストファイルが大きすぎます ( %1 バイト、上限 %2 バイト )</source>
        <translation>The edit file is too large ( %1 bytes, at most %2 bytes )</translation>
    </message>
    <message>
        <source>編集用テキストファイルの行が長すぎて名前になりません ( %1 行目が %2 バイトを超えています )</source>
        <translation>A line of the edit file is too long to be a name ( line %1 is longer than %2 bytes )</translation>
    </message>
    <message>
        <source>元の行数=%1 後の行数=%2  行数が違っているので、予想外の結果になるおそれがあります。続行しますか?</source>
        <translation>Lines before=%1 Lines now=%2  The number of lines has changed, so the result may not be what you expect. Continue?</translation>
    </message>
    <message>
        <source>編集用テキストファイルに書き込み中...</source>
        <translation>Writing the edit file...</translation>
    </message>
    <message>
        <source>編集用テキストファイルに書き込み中... ( %1/%2 )</source>
        <translation>Writing the edit file... ( %1/%2 )</translation>
    </message>
    <message>
        <source>編集用テキストファイルから読み込み中... ( %1 )</source>
        <translation>Reading the edit file... ( %1 )</translation>
    </message>
    <message>
        <source>エディタからデータを受け取りました</source>
        <translation>Took the names from the editor</translation>
    </message>
    <message>
        <source>行数違い警告</source>
        <translation>Line count warning</translation>
    </message>
    <message>
        <source>処理中断 ( 行数違いに対する、ユーザによる中断 )</source>
        <translation>Stopped ( cancelled by the user at the line count warning )</translation>
    </message>
</context>
<context>
    <name>EditorControl</name>
    <message>
        <source>エディタを起動中...</source>
        <translation>Starting the editor...</translation>
    </message>
    <message>
        <source>エディタの起動に失敗しました</source>
        <translation>The editor could not be started</translation>
    </message>
    <message>
        <source>エディタの起動に失敗しました (%1)</source>
        <translation>The editor could not be started (%1)</translation>
    </message>
    <message>
        <source>エディタの終了を待機中...</source>
        <translation>Waiting for the editor to close...</translation>
    </message>
    <message>
        <source>エディタからデータを受け取りました(エディタの終了待ちを中止)</source>
        <translation>Took the names from the editor (no longer waiting for it to close)</translation>
    </message>
</context>
<context>
    <name>EntryList</name>
    <message>
        <source>フォルダパス</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>(変更後)フォルダパス</source>
        <translation>(New) Folder</translation>
    </message>
    <message>
        <source>(変更後)ファイル名</source>
        <translation>(New) Name</translation>
    </message>
    <message>
        <source>変更結果</source>
        <translation>Result</translation>
    </message>
</context>
<context>
    <name>Error</name>
    <message>
        <source>メモリが不足しています</source>
        <translation>Not enough memory</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>ファイルの操作に失敗しました (%1)</source>
        <translation>A file operation failed (%1)</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>%1 に書き込めません</source>
        <translation>Cannot write %1</translation>
    </message>
</context>
<context>
    <name>Journal</name>
    <message>
        <source>Undoファイルへの書き込みに失敗しました (%1)</source>
        <translation>Writing the undo files failed (%1)</translation>
    </message>
    <message>
        <source>Undoファイルに記録する領域を確保できないため、ファイル名の変更を中止しました (%1)</source>
        <translation>There is no room on the disk to record the next rename in the undo files, so the renaming stopped before it (%1)</translation>
    </message>
    <message>
        <source>%1 を履歴に移せないため、ファイル名の変更を中止しました (%2)</source>
        <translation>%1 cannot be moved into the undo history, so the renaming stopped before anything was renamed (%2)</translation>
    </message>
</context>
<context>
    <name>LoadEntries</name>
    <message>
        <source>ドロップされたファイルを読み込み中... ( %1/%2 )</source>
        <translation>Reading the dropped files... ( %1/%2 )</translation>
    </message>
    <message>
        <source>コマンドライン引数のファイルを読み込み中... ( %1/%2 )</source>
        <translation>Reading the files of the command line... ( %1/%2 )</translation>
    </message>
</context>
<context>
    <name>Program</name>
    <message>
        <source>プログラムフォルダ %1 をロックできません (%2)</source>
        <translation>Cannot lock the program folder %1 (%2)</translation>
    </message>
    <message>
        <source>ウィンドウを表示できないため、質問に答えられずに終了しました</source>
        <translation>No window can be shown, so a question went unanswered: the program ends</translation>
    </message>
    <message>
        <source>プログラムフォルダ %1 は別の Tavisto が使用中です</source>
        <translation>Another copy of Tavisto is using the program folder %1</translation>
    </message>
    <message>
        <source>ウィンドウを表示できるディスプレイがありません (WAYLAND_DISPLAY=&quot;%1&quot;, DISPLAY=&quot;%2&quot;)</source>
        <translation>No display answers to show the window on (WAYLAND_DISPLAY=&quot;%1&quot;, DISPLAY=&quot;%2&quot;)</translation>
    </message>
</context>
<context>
    <name>RenameRun</name>
    <message>
        <source>ファイル名を一括更新します。よろしいですか?</source>
        <translation>All the files will be renamed now. Continue?</translation>
    </message>
    <message>
        <source>このうち %1 件は変更できません (既に存在=%2, 重複=%3, 入れ替え・循環=%4, その他=%5)</source>
        <translation>Of these, %1 cannot be renamed (already exist=%2, duplicates=%3, swaps and cycles=%4, other=%5)</translation>
    </message>
    <message>
        <source>ファイル名変更中... ( %1 )</source>
        <translation>Renaming... ( %1 )</translation>
    </message>
    <message>
        <source>  △変更無し</source>
        <translation>  △ Unchanged</translation>
    </message>
    <message>
        <source>入れ替え・循環の他の行が変更できなかったため、元に戻しました</source>
        <translation>Moved back: another row of its swap or cycle could not be renamed</translation>
    </message>
    <message>
        <source>×変更失敗</source>
        <translation>× Failed</translation>
    </message>
    <message>
        <source>ファイル名更新確認</source>
        <translation>Confirm renaming</translation>
    </message>
    <message>
        <source>処理中断 ( ファイル名更新確認に対する、ユーザによる中断 )</source>
        <translation>Stopped ( cancelled by the user at the rename confirmation )</translation>
    </message>
    <message>
        <source>処理完了 総数=%1</source>
        <translation>Done  Total=%1</translation>
    </message>
    <message>
        <source>  変換エラー=%1</source>
        <translation>  Errors=%1</translation>
    </message>
    <message>
        <source>  成功=%1</source>
        <translation>  Renamed=%1</translation>
    </message>
    <message>
        <source>  変更無し=%1</source>
        <translation>  Unchanged=%1</translation>
    </message>
</context>
<context>
    <name>RowCheck</name>
    <message>
        <source>変更無し</source>
        <translation>Unchanged</translation>
    </message>
    <message>
        <source>変更後の名前が空です</source>
        <translation>The new name is empty</translation>
    </message>
    <message>
        <source>「.」と「..」は名前に使えません</source>
        <translation>&quot;.&quot; and &quot;..&quot; cannot be names</translation>
    </message>
    <message>
        <source>名前だけを変更する設定では、名前に「/」は使えません</source>
        <translation>While only names are edited, a name cannot contain &quot;/&quot;</translation>
    </message>
    <message>
        <source>名前にNUL文字 (バイト0) があります</source>
        <translation>The name contains a NUL character (byte 0)</translation>
    </message>
    <message>
        <source>名前が255バイトを超えています</source>
        <translation>The name is longer than 255 bytes</translation>
    </message>
    <message>
        <source>パスが長すぎます</source>
        <translation>The path is too long</translation>
    </message>
    <message>
        <source>Tavisto自身のファイルです</source>
        <translation>This is one of Tavisto&apos;s own files</translation>
    </message>
    <message>
        <source>Tavistoのプログラムフォルダか、それを含むフォルダです</source>
        <translation>This is Tavisto&apos;s program folder or a folder that holds it</translation>
    </message>
    <message>
        <source>Undoファイルに記録できない文字があります</source>
        <translation>The path contains characters that the undo files cannot record</translation>
    </message>
    <message>
        <source>変更前のファイルがありません</source>
        <translation>The original file does not exist</translation>
    </message>
    <message>
        <source>前の行で同じファイルを変更します</source>
        <translation>An earlier row renames the same file</translation>
    </message>
    <message>
        <source>変更後のフォルダがありません</source>
        <translation>The new folder does not exist</translation>
    </message>
    <message>
        <source>フォルダをそれ自身の中へは移動できません</source>
        <translation>A folder cannot be moved into itself</translation>
    </message>
    <message>
        <source>他の行と同じ変更後の名前です</source>
        <translation>Another row has the same new name</translation>
    </message>
    <message>
        <source>後の行で変更するファイルの名前です (行の順では変更できません)</source>
        <translation>The name of a file that a later row renames (cannot be done in row order)</translation>
    </message>
    <message>
        <source>入れ替え・循環になっています (行の順では変更できません)</source>
        <translation>Part of a swap or cycle (cannot be done in row order)</translation>
    </message>
    <message>
        <source>既に存在するファイル名です</source>
        <translation>A file of this name already exists</translation>
    </message>
    <message>
        <source>別のファイルシステムへ移動します (コピーしてから元を削除)</source>
        <translation>Moves to another file system (copied, then the original is deleted)</translation>
    </message>
    <message>
        <source>変更します</source>
        <translation>Will be renamed</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>変更後の名前のファイルかフォルダが既にあります</source>
        <translation>A file or folder of the new name already exists</translation>
    </message>
    <message>
        <source>変更前のファイルか変更後のフォルダが見つかりません</source>
        <translation>The original file or the new folder cannot be found</translation>
    </message>
    <message>
        <source>パスの途中にフォルダでないものがあります</source>
        <translation>A part of the path is not a folder</translation>
    </message>
    <message>
        <source>アクセスが拒否されました</source>
        <translation>Access denied</translation>
    </message>
    <message>
        <source>使用中のため変更できません</source>
        <translation>In use: cannot be renamed</translation>
    </message>
    <message>
        <source>読み取り専用のファイルシステムです</source>
        <translation>The file system is read-only</translation>
    </message>
    <message>
        <source>名前かパスが長すぎます</source>
        <translation>The name or the path is too long</translation>
    </message>
    <message>
        <source>フォルダをその中へは移動できないか、この名前は使えません</source>
        <translation>A folder cannot move into itself, or this name cannot be used</translation>
    </message>
    <message>
        <source>ディスクの空きが足りません</source>
        <translation>Not enough free space on the disk</translation>
    </message>
</context>
<context>
    <name>UndoFiles</name>
    <message>
        <source>Undoファイルの行数が合いません (%1: %2行, %3: %4行)</source>
        <translation>The undo files do not match (%1: %2 lines, %3: %4 lines)</translation>
    </message>
    <message>
        <source>Undoファイル(オリジナル)から読み込み中... ( %1 )</source>
        <translation>Reading the undo file (original names)... ( %1 )</translation>
    </message>
    <message>
        <source>Undoファイル(変更後)から読み込み中... ( %1 )</source>
        <translation>Reading the undo file (new names)... ( %1 )</translation>
    </message>
    <message>
        <source>Undoファイルからデータを読み込みました</source>
        <translation>Read the names from the undo files</translation>
    </message>
    <message>
        <source>Undoファイルはまだありません (ファイル名を変更すると作られます)</source>
        <translation>There are no undo files yet (a rename run writes them)</translation>
    </message>
</context>
<context>
    <name>UndoHistory</name>
    <message>
        <source>履歴フォルダ %1 がシンボリックリンクのため使えません。リンクを移すか削除してください</source>
        <translation>The undo history folder %1 is a symbolic link and is not used. Move or remove the link</translation>
    </message>
</context>
<context>
    <name>tavisto::EditorPathBox</name>
    <message>
        <source>利用するエディタのフルパス(&amp;A)</source>
        <translation>Full p&amp;ath of the editor to use</translation>
    </message>
    <message>
        <source>メモ帳はファイル名だけでも可です</source>
        <translation>An editor on your PATH may be given by its name alone</translation>
    </message>
    <message>
        <source>参照(&amp;B)...</source>
        <translation>&amp;Browse...</translation>
    </message>
    <message>
        <source>アプリケーション (*)</source>
        <translation>Programs (*)</translation>
    </message>
    <message>
        <source>全てのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
</context>
<context>
    <name>tavisto::MainWindow</name>
    <message>
        <source>ファイルをドロップしてください。起動したエディタ上で編集し、保存してから終了し、[変更開始(F5)]してください</source>
        <translation>Drop files here. Edit the names in the editor that starts, save, close the editor, then choose [Start renaming (F5)]</translation>
    </message>
    <message>
        <source>ここで変更した物も適用されます</source>
        <translation>Changes made here are applied too</translation>
    </message>
    <message>
        <source>ファイル一覧</source>
        <translation>File list</translation>
    </message>
    <message>
        <source>1行に1つのファイルかフォルダ: 変更前のフォルダと名前、変更後のフォルダと名前、結果。ここで変更した物も適用されます</source>
        <translation>One file or folder a row: its folder and name before, its folder and name after, and the result. Changes made here are applied too</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>変更前の確認</source>
        <translation>Check before renaming</translation>
    </message>
    <message>
        <source>基本的な設定</source>
        <translation>Basic settings</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>ファイルを追加...</source>
        <translation>Add files...</translation>
    </message>
    <message>
        <source>フォルダを追加...</source>
        <translation>Add a folder...</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>設定を保存せずに終了(&amp;Y)</source>
        <translation>Quit without sa&amp;ving settings</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>Qui&amp;t</translation>
    </message>
    <message>
        <source>実行(&amp;R)</source>
        <translation>&amp;Run</translation>
    </message>
    <message>
        <source>変更開始(&amp;E)</source>
        <translation>Start r&amp;enaming</translation>
    </message>
    <message>
        <source>エディタからデータを受け取る(&amp;D)</source>
        <translation>Take the names from the e&amp;ditor</translation>
    </message>
    <message>
        <source>アンドゥ用ファイルを読み込む(&amp;U)</source>
        <translation>Load the &amp;undo files</translation>
    </message>
    <message>
        <source>以前のアンドゥファイルを読み込む(&amp;P)...</source>
        <translation>Load &amp;previous undo files...</translation>
    </message>
    <message>
        <source>次の問題行へ(&amp;N)</source>
        <translation>Go to the &amp;next problem row</translation>
    </message>
    <message>
        <source>設定(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>エディタ終了後、直ちに変更開始する(&amp;E)</source>
        <translation>R&amp;ename as soon as the editor closes</translation>
    </message>
    <message>
        <source>フォルダパスも変更の対象とする(&amp;F)</source>
        <translation>Edit the &amp;folder paths too</translation>
    </message>
    <message>
        <source>変更後にプログラムを終了する(&amp;G)</source>
        <translation>Quit the pro&amp;gram after renaming</translation>
    </message>
    <message>
        <source>終了時に、起動したエディタも終了させる(&amp;H)</source>
        <translation>Close t&amp;he started editor on quitting</translation>
    </message>
    <message>
        <source>拡張子を変更の対象にしない(&amp;I)</source>
        <translation>Do not edit the extens&amp;ions</translation>
    </message>
    <message>
        <source>渡されたフォルダは中身を対象とする(&amp;G)</source>
        <translation>List the contents of &amp;given folders</translation>
    </message>
    <message>
        <source>入れ替え・連鎖も変更する (一時的な名前を使う)</source>
        <translation>Rename swaps and chains too (through temporary names)</translation>
    </message>
    <message>
        <source>ファイル名を変更する前に確認しない(&amp;A)</source>
        <translation>Do not &amp;ask before renaming</translation>
    </message>
    <message>
        <source>自動終了時、エラーが有ったら終了しない(&amp;B)</source>
        <translation>Do not quit automatically after &amp;errors</translation>
    </message>
    <message>
        <source>確認(&amp;C)</source>
        <translation>&amp;Confirmation</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Tavistoについて</source>
        <translation>About Tavisto</translation>
    </message>
    <message>
        <source>フォルダを追加</source>
        <translation>Add a folder</translation>
    </message>
    <message>
        <source>ファイルを追加</source>
        <translation>Add files</translation>
    </message>
</context>
<context>
    <name>tavisto::Session</name>
    <message>
        <source>以前のアンドゥファイルはありません</source>
        <translation>There are no previous undo files</translation>
    </message>
    <message>
        <source>変更予定=%1 問題=%2 変更無し=%3</source>
        <translation>To rename=%1 Problems=%2 Unchanged=%3</translation>
    </message>
    <message>
        <source> (確認中...)</source>
        <translation> (checking...)</translation>
    </message>
</context>
<context>
    <name>tavisto::UndoHistoryDialog</name>
    <message>
        <source>以前のアンドゥファイル</source>
        <translation>Previous undo files</translation>
    </message>
    <message>
        <source>日時</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>件数</source>
        <translation>Renames</translation>
    </message>
    <message>
        <source>最初の名前</source>
        <translation>First names</translation>
    </message>
</context>
</TS>
