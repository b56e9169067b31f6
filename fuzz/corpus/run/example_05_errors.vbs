' Errors: Resume Next, Err, Raise and the protected block.
On Error Resume Next
x = 1 / 0
WScript.Echo "resumed:", Err.Number, Err.Description
Err.Clear
On Error GoTo 0

Function Withdraw(balance, amount)
    If amount > balance Then Err.Raise 1001, "bank", "Insufficient funds"
    Withdraw = balance - amount
End Function

On Error GoTo Catch
WScript.Echo "left:", Withdraw(100, 30)
WScript.Echo "left:", Withdraw(100, 300)
WScript.Echo "not printed"
On Error Catch
WScript.Echo "caught:", Err.Number, Err.Source, Err.Description
On Error GoTo 0

WScript.Echo "an unhandled error stops the script:"
WScript.Echo 10 Mod 0
WScript.Echo "not printed either"

' expect: resumed: 11 Div by 0
' expect: left: 70
' expect: caught: 1001 bank Insufficient funds
' expect: an unhandled error stops the script:
' expect error: ![0x80004005]Div by 0 in line:22
